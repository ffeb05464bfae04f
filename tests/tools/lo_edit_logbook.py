#!/usr/bin/python3
"""Edits a logbook the way a pilot would in LibreOffice Calc and saves it as .xls by LibreOffice.

Usage: /usr/bin/python3 lo_edit_logbook.py IN.xls OUT.xls

Makes the fixture tests/data/logbook-edited-by-libreoffice.xls from a logbook with one recorded
flight (rows 9-10 of Лист1): grades 5 and 4 in T9 and U9, a comment on E9, a yellow background
on B9, a note text in W9 and a value on Лист4, then "MS Excel 97" through LibreOffice's own
filter. Needs Debian's python3-uno and LibreOffice; starts its own headless LibreOffice with a
private profile and stops it again.
"""
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import CellAddress


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def edit_in_libreoffice(src, dst, edit):
    """Opens src in a private headless LibreOffice, runs edit(doc) and saves the result as dst
    through LibreOffice's own "MS Excel 97" filter."""
    src, dst = os.path.abspath(src), os.path.abspath(dst)
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    pipe = "skyledger_lo_%d" % os.getpid()
    office = subprocess.Popen([
        "soffice", "--headless", "--invisible", "--norestore", "--nologo",
        "-env:UserInstallation=file://" + profile,
        "--accept=pipe,name=%s;urp;" % pipe])
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(120):
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.5)
        if ctx is None:
            sys.exit("LibreOffice did not start")
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0, (prop("Hidden", True),))
        edit(doc)
        doc.storeToURL(uno.systemPathToFileUrl(dst), (prop("FilterName", "MS Excel 97"),))
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()


def grade_and_annotate(doc):
    sheet = doc.Sheets.getByName("Лист1")
    sheet.getCellRangeByName("T9").setValue(5)
    sheet.getCellRangeByName("U9").setValue(4)
    sheet.getCellRangeByName("W9").setString("зачёт сдан")
    sheet.getCellRangeByName("B9").CellBackColor = 0xFFFF00
    address = CellAddress()
    address.Sheet = 0
    address.Column = 4
    address.Row = 8
    for i in range(doc.Sheets.Count):
        if doc.Sheets.getByIndex(i).Name == "Лист1":
            address.Sheet = i
    sheet.Annotations.insertNew(address, "Проверил командир звена")
    doc.Sheets.getByName("Лист4").getCellRangeByName("B20").setString("итоги проверены")


def main():
    edit_in_libreoffice(sys.argv[1], sys.argv[2], grade_and_annotate)


if __name__ == "__main__":
    main()
