#!/usr/bin/python3
"""Prints what Debian's python3-xlrd (formatting_info=True) reads from an .xls file, as JSON.

Keys:
  datemode                 0 (1900 dates) or 1 (1904)
  sheet_names              the sheets in tab order
  sheets[]                 one object per sheet, in tab order:
    name, visibility       (0 visible, 1 hidden, 2 very hidden)
    selected, active       WINDOW2 "tab selected" and "sheet shown" flags
    nrows, ncols
    frozen                 panes frozen; frozen_rows / frozen_cols: rows above, columns left of the split
    merged                 merged areas as A1 ranges ("A1:A6"), sorted by row, then column
    columns                {"A": {"width": COLINFO units, "hidden": bool, "style": STYLE}} for columns with COLINFO
    default_width          DEFCOLWIDTH (characters) or null; standard_width STANDARDWIDTH or null
    rows                   {"1": {"height": twips, "custom_height": bool, "style": STYLE or null}} for rows with ROW
    default_row_height     DEFAULTROWHEIGHT twips or null
    cells                  {"A1": {"type": "text"|"number"|"date"|"boolean"|"error"|"blank", "value": ..., "style": STYLE}}
                           for every cell record (blank cells carry formats only)
STYLE = {"xf", "format", "font": {"name", "height" (twips), "weight", "bold", "italic", "underline",
          "colour", "struck_out", "escapement", "outline", "shadow", "family", "charset"},
         "halign", "valign", "rotation", "wrap", "indent", "shrink",
         "borders": {"left"|"right"|"top"|"bottom"|"diagonal": [line style, colour index]},
         "diag_down", "diag_up"}
  (halign: 0 general 1 left 2 centre 3 right; valign: 0 top 1 centre 2 bottom; line styles as BIFF: 2 medium 5 thick)
"""
import json
import sys

import xlrd

CELL_TYPES = {
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "boolean",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}


def column_letters(col):
    text = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        text = chr(65 + rest) + text
    return text


def address(row, col):
    return "%s%d" % (column_letters(col), row + 1)


def style(book, xf_index):
    if xf_index is None or xf_index < 0 or xf_index >= len(book.xf_list):
        return None
    xf = book.xf_list[xf_index]
    font = book.font_list[xf.font_index]
    fmt = book.format_map.get(xf.format_key)
    a = xf.alignment
    b = xf.border
    return {
        "xf": xf_index,
        "format": fmt.format_str if fmt is not None else None,
        "font": {
            "name": font.name,
            "height": font.height,
            "weight": font.weight,
            "bold": bool(font.bold),
            "italic": bool(font.italic),
            "underline": font.underline_type,
            "colour": font.colour_index,
            "struck_out": bool(font.struck_out),
            "escapement": font.escapement,
            "outline": bool(font.outline),
            "shadow": bool(font.shadow),
            "family": font.family,
            "charset": font.character_set,
        },
        "halign": a.hor_align,
        "valign": a.vert_align,
        "rotation": a.rotation,
        "wrap": bool(a.text_wrapped),
        "indent": a.indent_level,
        "shrink": bool(a.shrink_to_fit),
        "borders": {
            "left": [b.left_line_style, b.left_colour_index],
            "right": [b.right_line_style, b.right_colour_index],
            "top": [b.top_line_style, b.top_colour_index],
            "bottom": [b.bottom_line_style, b.bottom_colour_index],
            "diagonal": [b.diag_line_style, b.diag_colour_index],
        },
        "diag_down": bool(b.diag_down),
        "diag_up": bool(b.diag_up),
    }


def cell_value(cell):
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(cell.value, cell.value)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    return cell.value


def dump_sheet(book, sheet):
    out = {
        "name": sheet.name,
        "visibility": sheet.visibility,
        "selected": bool(sheet.sheet_selected),
        "active": bool(sheet.sheet_visible),
        "nrows": sheet.nrows,
        "ncols": sheet.ncols,
        "frozen": bool(sheet.panes_are_frozen),
        "frozen_rows": sheet.horz_split_pos,
        "frozen_cols": sheet.vert_split_pos,
        "default_width": sheet.defcolwidth,
        "standard_width": sheet.standardwidth,
        "default_row_height": sheet.default_row_height,
    }
    merged = sorted(sheet.merged_cells)
    out["merged"] = [
        address(rlo, clo) + ":" + address(rhi - 1, chi - 1) for (rlo, rhi, clo, chi) in merged
    ]
    out["columns"] = {
        column_letters(c): {"width": info.width, "hidden": bool(info.hidden), "style": style(book, info.xf_index)}
        for c, info in sorted(sheet.colinfo_map.items())
    }
    rows = {}
    for r, info in sorted(sheet.rowinfo_map.items()):
        rows[str(r + 1)] = {
            "height": info.height,
            "custom_height": bool(info.height_mismatch),
            "style": style(book, info.xf_index) if info.has_default_xf_index else None,
        }
    out["rows"] = rows
    cells = {}
    for r in range(sheet.nrows):
        for c, cell in enumerate(sheet.row(r)):
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            cells[address(r, c)] = {
                "type": CELL_TYPES.get(cell.ctype, str(cell.ctype)),
                "value": cell_value(cell),
                "style": style(book, cell.xf_index),
            }
    out["cells"] = cells
    return out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: xlrd_dump.py FILE.xls\n")
        return 2
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True, on_demand=False)
    result = {
        "datemode": book.datemode,
        "sheet_names": book.sheet_names(),
        "sheets": [dump_sheet(book, book.sheet_by_index(i)) for i in range(book.nsheets)],
    }
    json.dump(result, sys.stdout, ensure_ascii=False)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
