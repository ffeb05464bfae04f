#!/usr/bin/python3
"""Prints what Debian's python3-xlrd (1.2) reads from an .xls file, as one JSON object.

Usage: /usr/bin/python3 xlrd_dump.py FILE.xls
Exit status 0 with the JSON on stdout; 1 with xlrd's error on stderr when xlrd cannot read the
file at all (encrypted, not an Excel file, ...). xlrd's own warnings go to stderr.

It is the independent reader our tests compare our files against, so it reports xlrd's view
without interpreting it. Rows, columns and sheet indexes are 0-based. Keys (stable):

  formatting_info    true when xlrd read formats (open_workbook(formatting_info=True)); false
                     when xlrd refused formats for this file and the file was read without them
  formatting_error   xlrd's message when it refused formats, else null
  biff_version       xlrd's BIFF version (80 for BIFF8, 50 for BIFF5, ...)
  codepage           CODEPAGE value or null
  datemode           0 = 1900 date system, 1 = 1904
  fonts[]            index, name, height (twips), weight, bold (weight >= 700), bold_flag (the
                     record's own bold bit as xlrd reports it), italic, underline_type (0 none,
                     1 single, 2 double, 0x21 single accounting, 0x22 double accounting),
                     colour_index, struck_out, escapement (0 none, 1 super, 2 sub), outline,
                     shadow, family, character_set
  formats            {format key (string): format string}
  xfs[]              index, is_style, parent_style_index, font_index, font (the fonts[] object),
                     format_key, number_format (format string),
                     alignment {hor_align, vert_align, rotation, text_wrapped, indent_level,
                                shrink_to_fit, text_direction},
                     borders {left, right, top, bottom: {line_style, colour_index},
                              diag: {line_style, colour_index, down, up}},
                     background {fill_pattern, pattern_colour_index, background_colour_index},
                     protection {cell_locked, formula_hidden}
  names[]            name, scope (-1 global, -2 macro, -3 invalid, else sheet index), builtin,
                     hidden, formula_text (xlrd's text of the formula, or null), result_kind
                     (xlrd's operand kind name, or null)
  sheets[]           index, name, visibility (0 visible, 1 hidden, 2 very hidden), nrows, ncols,
                     cells[]        row, col, ctype (empty/text/number/xldate/bool/error/blank),
                                    value (xlrd's value; error cells: the code), error_text
                                    (error cells only), xf (index or null), number_format (or null)
                     merged_cells[] [first_row, last_row + 1, first_col, last_col + 1] as xlrd
                                    gives them (half-open)
                     columns[]      col, width (1/256 of a character), hidden, xf, outline_level,
                                    collapsed
                     default_column_width  DEFCOLWIDTH (characters) or null
                     standard_width        STANDARDWIDTH (1/256 character) or null
                     rows[]         row, height (twips), custom_height (xlrd's height_mismatch: the
                                    height was set, not taken from the font), has_default_height,
                                    hidden, xf (index or null), outline_level
                     default_row_height    DEFAULTROWHEIGHT (twips) or null
                     panes          {has_pane_record, panes_are_frozen, horz_split_pos,
                                     vert_split_pos, horz_split_first_visible,
                                     vert_split_first_visible, split_active_pane}
                     window         {sheet_selected, sheet_visible (the active tab),
                                     first_visible_row, first_visible_col, show_grid_lines,
                                     show_zero_values}
                     selection[]    SELECTION records, which xlrd does not parse: read here from
                                    the raw sheet records (pane, active_row, active_col, ref_index,
                                    ranges [[first_row, last_row, first_col, last_col]] inclusive);
                                    null when the stream could not be walked
                     notes[]        row, col, author, text
                     hyperlinks[]   first_row, last_row, first_col, last_col, type, url_or_path,
                                    desc, textmark
"""

import json
import struct
import sys

import xlrd

CTYPE_NAMES = {
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "xldate",
    xlrd.XL_CELL_BOOLEAN: "bool",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}

RECORD_BOF = 0x0809
RECORD_EOF = 0x000A
RECORD_SELECTION = 0x001D


def font_json(index, f):
    return {
        "index": index,
        "name": f.name,
        "height": f.height,
        "weight": f.weight,
        "bold": f.weight >= 700,
        "bold_flag": bool(f.bold),
        "italic": bool(f.italic),
        "underline_type": f.underline_type,
        "colour_index": f.colour_index,
        "struck_out": bool(f.struck_out),
        "escapement": f.escapement,
        "outline": bool(f.outline),
        "shadow": bool(f.shadow),
        "family": f.family,
        "character_set": f.character_set,
    }


def format_string(book, key):
    fmt = book.format_map.get(key)
    return fmt.format_str if fmt is not None else None


def xf_json(book, index, xf, fonts):
    a, b, bg, p = xf.alignment, xf.border, xf.background, xf.protection
    return {
        "index": index,
        "is_style": bool(xf.is_style),
        "parent_style_index": xf.parent_style_index,
        "font_index": xf.font_index,
        "font": fonts[xf.font_index] if 0 <= xf.font_index < len(fonts) else None,
        "format_key": xf.format_key,
        "number_format": format_string(book, xf.format_key),
        "alignment": {
            "hor_align": a.hor_align,
            "vert_align": a.vert_align,
            "rotation": a.rotation,
            "text_wrapped": bool(a.text_wrapped),
            "indent_level": a.indent_level,
            "shrink_to_fit": bool(a.shrink_to_fit),
            "text_direction": a.text_direction,
        },
        "borders": {
            "left": {"line_style": b.left_line_style, "colour_index": b.left_colour_index},
            "right": {"line_style": b.right_line_style, "colour_index": b.right_colour_index},
            "top": {"line_style": b.top_line_style, "colour_index": b.top_colour_index},
            "bottom": {"line_style": b.bottom_line_style, "colour_index": b.bottom_colour_index},
            "diag": {"line_style": b.diag_line_style, "colour_index": b.diag_colour_index,
                     "down": bool(b.diag_down), "up": bool(b.diag_up)},
        },
        "background": {
            "fill_pattern": bg.fill_pattern,
            "pattern_colour_index": bg.pattern_colour_index,
            "background_colour_index": bg.background_colour_index,
        },
        "protection": {"cell_locked": bool(p.cell_locked), "formula_hidden": bool(p.formula_hidden)},
    }


def name_json(n):
    result = getattr(n, "result", None)
    text = getattr(n, "formula_text", None)
    if text is None and result is not None:
        text = getattr(result, "text", None)
    kind = None
    if result is not None:
        kind = xlrd.formula.okind_dict.get(result.kind, result.kind) if hasattr(xlrd, "formula") else result.kind
    return {
        "name": n.name,
        "scope": n.scope,
        "builtin": bool(n.builtin),
        "hidden": bool(n.hidden),
        "formula_text": text,
        "result_kind": kind,
    }


def selections(book, sheet_index):
    """The SELECTION records of one sheet, read from the raw Workbook stream."""
    mem = getattr(book, "mem", None)
    positions = getattr(book, "_sh_abs_posn", None)
    if mem is None or positions is None or sheet_index >= len(positions):
        return None
    pos = positions[sheet_index]
    end = len(mem)
    depth = 0
    found = []
    while pos + 4 <= end:
        rtype, length = struct.unpack_from("<HH", mem, pos)
        data = mem[pos + 4:pos + 4 + length]
        pos += 4 + length
        if rtype == RECORD_BOF:
            depth += 1
        elif rtype == RECORD_EOF:
            depth -= 1
            if depth <= 0:
                break
        elif rtype == RECORD_SELECTION and depth == 1 and len(data) >= 9:
            pane, row, col, ref_index, count = struct.unpack_from("<BHHHH", data, 0)
            ranges = []
            for k in range(count):
                at = 9 + 6 * k
                if at + 6 > len(data):
                    break
                r1, r2, c1, c2 = struct.unpack_from("<HHBB", data, at)
                ranges.append([r1, r2, c1, c2])
            found.append({"pane": pane, "active_row": row, "active_col": col,
                          "ref_index": ref_index, "ranges": ranges})
    return found


def sheet_json(book, index, sheet, formatting):
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = cell.xf_index if formatting else None
            entry = {
                "row": r,
                "col": c,
                "ctype": CTYPE_NAMES.get(cell.ctype, str(cell.ctype)),
                "value": cell.value,
                "xf": xf,
                "number_format": format_string(book, book.xf_list[xf].format_key)
                if formatting and xf is not None and xf < len(book.xf_list) else None,
            }
            if cell.ctype == xlrd.XL_CELL_ERROR:
                entry["error_text"] = xlrd.error_text_from_code.get(cell.value)
            cells.append(entry)

    columns = []
    for col in sorted(sheet.colinfo_map):
        ci = sheet.colinfo_map[col]
        columns.append({"col": col, "width": ci.width, "hidden": bool(ci.hidden), "xf": ci.xf_index,
                        "outline_level": ci.outline_level, "collapsed": bool(ci.collapsed)})
    rows = []
    for row in sorted(sheet.rowinfo_map):
        ri = sheet.rowinfo_map[row]
        rows.append({"row": row, "height": ri.height, "custom_height": bool(ri.height_mismatch),
                     "has_default_height": bool(ri.has_default_height), "hidden": bool(ri.hidden),
                     "xf": ri.xf_index if ri.has_default_xf_index else None,
                     "outline_level": ri.outline_level})
    notes = []
    for (r, c), note in sorted(getattr(sheet, "cell_note_map", {}).items()):
        notes.append({"row": r, "col": c, "author": note.author, "text": note.text})
    links = []
    for h in getattr(sheet, "hyperlink_list", []):
        links.append({"first_row": h.frowx, "last_row": h.lrowx, "first_col": h.fcolx, "last_col": h.lcolx,
                      "type": h.type, "url_or_path": h.url_or_path, "desc": h.desc, "textmark": h.textmark})
    return {
        "index": index,
        "name": sheet.name,
        "visibility": sheet.visibility,
        "nrows": sheet.nrows,
        "ncols": sheet.ncols,
        "cells": cells,
        "merged_cells": [list(m) for m in sheet.merged_cells],
        "columns": columns,
        "default_column_width": sheet.defcolwidth,
        "standard_width": sheet.standardwidth,
        "rows": rows,
        "default_row_height": sheet.default_row_height,
        "panes": {
            "has_pane_record": bool(sheet.has_pane_record),
            "panes_are_frozen": bool(sheet.panes_are_frozen),
            "horz_split_pos": sheet.horz_split_pos,
            "vert_split_pos": sheet.vert_split_pos,
            "horz_split_first_visible": sheet.horz_split_first_visible,
            "vert_split_first_visible": sheet.vert_split_first_visible,
            "split_active_pane": sheet.split_active_pane,
        },
        "window": {
            "sheet_selected": bool(sheet.sheet_selected),
            "sheet_visible": bool(sheet.sheet_visible),
            "first_visible_row": sheet.first_visible_rowx,
            "first_visible_col": sheet.first_visible_colx,
            "show_grid_lines": bool(sheet.show_grid_lines),
            "show_zero_values": bool(sheet.show_zero_values),
        },
        "selection": selections(book, index),
        "notes": notes,
        "hyperlinks": links,
    }


def open_book(path, formatting):
    # on_demand keeps the raw stream until release_resources(), for the SELECTION records.
    book = xlrd.open_workbook(path, formatting_info=formatting, on_demand=True, logfile=sys.stderr)
    sheets = [book.sheet_by_index(i) for i in range(book.nsheets)]
    return book, sheets


def dump(path):
    formatting, formatting_error = True, None
    try:
        book, sheets = open_book(path, True)
    except Exception as e:  # xlrd raises many kinds
        if isinstance(e, xlrd.XLRDError) and "encrypted" in str(e).lower():
            raise
        # Read again without formats; when that fails too, xlrd cannot read the file at all and
        # the first error is the one to report.
        formatting, formatting_error = False, "%s: %s" % (type(e).__name__, e)
        try:
            book, sheets = open_book(path, False)
        except Exception:
            raise e

    fonts = [font_json(i, f) for i, f in enumerate(book.font_list)] if formatting else []
    out = {
        "file": path,
        "formatting_info": formatting,
        "formatting_error": formatting_error,
        "biff_version": book.biff_version,
        "codepage": book.codepage,
        "datemode": book.datemode,
        "fonts": fonts,
        "formats": {str(k): v.format_str for k, v in sorted(book.format_map.items())} if formatting else {},
        "xfs": [xf_json(book, i, xf, fonts) for i, xf in enumerate(book.xf_list)] if formatting else [],
        "names": [name_json(n) for n in book.name_obj_list],
        "sheets": [sheet_json(book, i, s, formatting) for i, s in enumerate(sheets)],
    }
    book.release_resources()
    return out


def main():
    if len(sys.argv) != 2:
        print("usage: xlrd_dump.py FILE.xls", file=sys.stderr)
        return 2
    try:
        result = dump(sys.argv[1])
    except Exception as e:  # xlrd raises many kinds; the caller wants the message
        print("xlrd cannot read %s: %s: %s" % (sys.argv[1], type(e).__name__, e), file=sys.stderr)
        return 1
    # UTF-8 whatever the locale says.
    sys.stdout.buffer.write(json.dumps(result, ensure_ascii=False).encode("utf-8") + b"\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
