#!/usr/bin/env python3
"""Reads an exported workbook with openpyxl and prints what a spreadsheet user would see:
the sheet names and, for the first sheet, every cell as [type, value] (type int, float, str
or none), row by row, as JSON on stdout."""
import json
import sys

import openpyxl


def cell(value):
    if value is None:
        return ["none", None]
    if isinstance(value, bool):
        return ["bool", value]
    if isinstance(value, int):
        return ["int", value]
    if isinstance(value, float):
        return ["float", value]
    return ["str", str(value)]


def main(path):
    book = openpyxl.load_workbook(path, read_only=False, data_only=False)
    sheet = book.worksheets[0]
    rows = [[cell(c.value) for c in row] for row in sheet.iter_rows()]
    json.dump({"sheets": book.sheetnames, "columns": sheet.max_column, "rows": rows}, sys.stdout,
              ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
