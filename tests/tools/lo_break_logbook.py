#!/usr/bin/python3
"""Edits a logbook in LibreOffice Calc the careless way a hand edit can go, and saves it as .xls.

Usage: /usr/bin/python3 lo_break_logbook.py IN.xls OUT.xls

IN holds three flights of September 2004 in rows 9, 11 and 13 of Лист1. The edits: the take-offs
at the minimum in O9 typed as a text "1", the date in A11 moved to 01.10.2004 (another month
than its caption), the flight time in G11 typed as a text "1:30", the type in B13 changed to
"Як-52". The logbook check must name exactly these four cells.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lo_edit_logbook import edit_in_libreoffice  # noqa: E402


def break_cells(doc):
    sheet = doc.Sheets.getByName("Лист1")
    sheet.getCellRangeByName("O9").setString("1")
    sheet.getCellRangeByName("A11").setValue(38261)  # 01.10.2004
    sheet.getCellRangeByName("G11").setString("1:30")
    sheet.getCellRangeByName("B13").setString("Як-52")


if __name__ == "__main__":
    edit_in_libreoffice(sys.argv[1], sys.argv[2], break_cells)
