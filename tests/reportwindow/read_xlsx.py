#!/usr/bin/env python3
"""Reads a workbook as a spreadsheet program would and prints it as JSON: the sheet names in
order, and for each sheet its cells by row (type, value, number format) and column widths."""
import datetime
import json
import sys

import openpyxl


def cell_json(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date)):
        value = value.isoformat()
    return {"t": cell.data_type, "v": value, "f": cell.number_format}


def main():
    # Opened as a file object: the reader then takes a name without extension too.
    with open(sys.argv[1], "rb") as handle:
        book = openpyxl.load_workbook(handle)
        return describe(book)


def describe(book):
    out = {"sheets": book.sheetnames, "data": {}}
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            rows.append([cell_json(c) for c in row])
        widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth}
        out["data"][sheet.title] = {"rows": rows, "widths": widths}
    return out


if __name__ == "__main__":
    json.dump(main(), sys.stdout)
