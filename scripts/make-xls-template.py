#!/usr/bin/env python3
"""Writes the head of every spreadsheet export (resources/embedded/DAT/XLS_TEMPLATE):
UTF-16LE with byte-order mark, CR LF line ends; the XML declaration, the open
Workbook element of the XML Spreadsheet 2003 format and its closed Styles
element, followed by one empty line. The export appends its worksheets and
closes the Workbook itself."""
import os
import sys

FONT = 'ss:FontName="ＭＳ Ｐゴシック" x:CharSet="128" x:Family="Modern" ss:Size="11"'

# The colour families of the day cells, chosen by the holiday and past digits:
# border, plan fill, actual fill.
FAMILIES = {
    "00": ("#339966", "#CCFFCC", "#00FF00"),
    "01": ("#8484FF", "#E6E6FF", "#B9B9FF"),
    "10": ("#848484", "#E6E6E6", "#B9B9B9"),
}


def style(sid, body, name=None):
    head = f'  <Style ss:ID="{sid}"' + (f' ss:Name="{name}"' if name else "") + ">"
    return [head] + [f"   {line}" for line in body] + ["  </Style>"]


def borders(sides, weight, color, diagonal=False):
    lines = ["<Borders>"]
    for side in sides:
        lines.append(f' <Border ss:Position="{side}" ss:LineStyle="Continuous" ss:Weight="{weight}" ss:Color="{color}"/>')
    if diagonal:
        lines.append(f' <Border ss:Position="DiagonalLeft" ss:LineStyle="Continuous" ss:Weight="{weight}" ss:Color="{color}"/>')
    lines.append("</Borders>")
    return lines


def fill(color):
    return [f'<Interior ss:Color="{color}" ss:Pattern="Solid"/>']


def day_header_styles():
    out = []
    for flag in ("0", "1"):
        color = ' ss:Color="#969696"' if flag == "0" else ""
        align = '<Alignment ss:Horizontal="Center" ss:Vertical="Center" ss:ShrinkToFit="1"/>'
        font = f"<Font {FONT}{color}/>"
        out += style(f"sMonth{flag}", [align, font, '<NumberFormat ss:Format="m"/>'])
        out += style(f"sDay{flag}", [align, font, '<NumberFormat ss:Format="d"/>'])
        out += style(f"sWeek{flag}", [align, font])
    return out


def day_cell_styles():
    out = []
    for family, (border, plan_fill, actual_fill) in FAMILIES.items():
        for bits in range(1, 8):
            stop, actual, plan = (bits >> 2) & 1, (bits >> 1) & 1, bits & 1
            body = []
            if plan or stop:
                body += borders(("Bottom", "Left", "Right", "Top"), 2, border, diagonal=bool(stop))
            if actual:
                body += fill(actual_fill)
            elif plan:
                body += fill(plan_fill)
            out += style(f"s{family}{stop}{actual}{plan}", body)
    return out


def unused_styles():
    # Kept for hand-made edits of an exported workbook; nothing refers to them.
    out = style("sBG00", fill("#000000")) + style("sBG01", fill("#EBEBEB"))
    green, grey = "#339966", "#808080"
    table = [
        (("Bottom", "Left", "Top"), green, False, "#CCFFCC", None),
        (("Bottom", "Top"), green, False, "#CCFFCC", None),
        (("Bottom", "Right", "Top"), green, False, "#CCFFCC", None),
        (("Bottom", "Left", "Right", "Top"), green, True, "#CCFFCC", None),
        (("Bottom", "Left", "Top"), grey, False, "#C0C0C0", None),
        (("Bottom", "Top"), grey, False, "#C0C0C0", None),
        (("Bottom", "Right", "Top"), grey, False, "#C0C0C0", "#C0C0C0"),
        (("Bottom", "Left", "Right", "Top"), grey, True, "#C0C0C0", None),
        (("Left",), green, False, None, None),
        (("Right",), green, False, None, None),
        (("Left",), grey, False, None, None),
        (("Right",), grey, False, None, None),
        (("Bottom", "Left", "Right", "Top"), grey, True, None, None),
    ]
    for number, (sides, color, diagonal, interior, font_color) in enumerate(table, start=24):
        body = borders(sides, 1, color, diagonal)
        if font_color:
            body.append(f'<Font {FONT} ss:Color="{font_color}"/>')
        if interior:
            body += fill(interior)
        out += style(f"s{number}", body)
    return out


def template():
    lines = [
        '<?xml version="1.0" encoding="utf-16"?>',
        '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"',
        ' xmlns:x="urn:schemas-microsoft-com:office:excel"',
        ' xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"',
        ' xmlns:html="http://www.w3.org/TR/REC-html40">',
        " <Styles>",
    ]
    lines += style("Default", ['<Alignment ss:Vertical="Center"/>', "<Borders/>", f"<Font {FONT}/>",
                               "<Interior/>", "<NumberFormat/>", "<Protection/>"], name="Normal")
    lines += day_header_styles()
    lines += style("sShortDate", ['<NumberFormat ss:Format="Short Date"/>'])
    lines += style("sPercent", ['<NumberFormat ss:Format="0%"/>'])
    lines += style("sPercent2", ['<NumberFormat ss:Format="\\+0%;[Red]\\-0%"/>'])
    lines += day_cell_styles()
    lines += unused_styles()
    lines += [" </Styles>", ""]
    count = sum(1 for line in lines if line.startswith("  <Style "))
    assert count == 46, count
    return "\ufeff" + "".join(line + "\r\n" for line in lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "embedded", "DAT", "XLS_TEMPLATE")
    with open(path, "wb") as f:
        f.write(template().encode("utf-16-le"))


if __name__ == "__main__":
    main()
