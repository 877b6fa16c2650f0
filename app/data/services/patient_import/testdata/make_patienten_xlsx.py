#!/usr/bin/python3
# Writes patienten_openpyxl.xlsx, a patient list as a real spreadsheet writer stores it (run once; the
# workbook is committed). Needs python3-openpyxl.
import datetime
import os

from openpyxl import Workbook

wb = Workbook()
ws = wb.active
ws.title = "Patienten"
ws.append(["Anrede", "Vorname", "Nachname", "Geburtsdatum", "Straße", "PLZ", "Ort", "Telefon", "E-Mail",
           "Privat", "Besuche", "Gewicht"])
ws.append(["Frau", "Jürgen", "Müller", datetime.date(1984, 3, 7), "Hauptstraße 5", "10115", "Berlin",
           "030 1234567", "j.mueller@example.de", True, 12.0, 71.5])
ws.append(["Herr", "Özlem", "Groß", datetime.datetime(1990, 12, 31, 18, 30), "Lindenweg 2a", 80331, "München",
           None, None, False, 3, None])
# A sparse row: only some columns filled.
ws["B5"] = "Anna"
ws["D5"] = datetime.date(2024, 1, 1)
ws["D5"].number_format = "DD.MM.YYYY"
ws["G5"] = "Köln"
# A second sheet that is not read.
other = wb.create_sheet("Archiv")
other.append(["Vorname", "Nachname"])
other.append(["Alt", "Eintrag"])
wb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "patienten_openpyxl.xlsx"))
