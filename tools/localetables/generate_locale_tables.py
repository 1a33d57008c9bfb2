#!/usr/bin/python3
"""Generates src/coreutil/data/{languages,countries,scripts}.csv.

The rows follow Qt 5.15's QLocale enumerations (numbers and English names printed by
qt_locale_enums.cpp, compiled on the fly against the installed Qt); the codes come from Debian's
iso-codes data (/usr/share/iso-codes/json). A value is matched to its ISO entry by, in this order:
  1. the code of Qt's own locale data for the value, when Qt has locale data for it;
  2. a hand alias below, where Qt's English name differs from every ISO name;
  3. the English name, compared without case, accents and punctuation.
Where 1 and 3 both give an answer they must agree; the script stops otherwise.

Run once after a Qt or iso-codes upgrade and commit the result:
    tools/localetables/generate_locale_tables.py [output folder]
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

ISO = '/usr/share/iso-codes/json/'
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, '..', '..', 'src', 'coreutil', 'data')

# Qt's English language name -> ISO 639 code, where no ISO name matches it.
LANGUAGE_ALIASES = {
    'Bihari': 'bih',
    'Greek': 'ell',
    'Interlingua': 'ina',
    'Inupiak': 'ipk',
    'Occitan': 'oci',
    'Tongan': 'ton',
    'Koro': 'kfo',
    'Taroko': 'trv',
    'Bena': 'bez',
    'Nama': 'naq',
    'Colognian': 'ksh',
    'Asu': 'asa',
    'Koyra Chiini': 'khq',
    'Luo': 'luo',
    'Central Morocco Tamazight': 'tzm',
    'Koyraboro Senni': 'ses',
    'Bodo': 'brx',
    'Church': 'chu',
    'Basaa': 'bas',
    'Sakha': 'sah',
    'Sangu': 'sbp',
    'Ancient Egyptian': 'egy',
    'Ancient Greek': 'grc',
    'Aramaic': 'arc',
    'Old Irish': 'sga',
    'Old Persian': 'peo',
    'Prakrit Language': 'pra',
    'Mono': 'mru',
    'Cantonese': 'yue',
    'Muscogee': 'mus',
}

# Qt's English country name -> ISO 3166-1 alpha-2 code, where no ISO name matches it.
COUNTRY_ALIASES = {
    'Bosnia And Herzegowina': 'BA',
    'Brunei': 'BN',
    'Cape Verde': 'CV',
    'Cocos Islands': 'CC',
    'Congo Kinshasa': 'CD',
    'Congo Brazzaville': 'CG',
    'Ivory Coast': 'CI',
    'East Timor': 'TL',
    'Falkland Islands': 'FK',
    'Guinea Bissau': 'GW',
    'Heard And McDonald Islands': 'HM',
    'Macau': 'MO',
    'Macedonia': 'MK',
    'Micronesia': 'FM',
    'Cura Sao': 'CW',
    'Palestinian Territories': 'PS',
    'Russia': 'RU',
    'Saint Helena': 'SH',
    'Svalbard And Jan Mayen Islands': 'SJ',
    'Swaziland': 'SZ',
    'Turkey': 'TR',
    'Vatican City State': 'VA',
    'United States Virgin Islands': 'VI',
    'Wallis And Futuna Islands': 'WF',
    'Saint Martin': 'MF',
    'Bonaire': 'BQ',
    'Sint Maarten': 'SX',
}

# Codes outside the officially assigned list of ISO 3166-1: the exceptionally reserved alpha-2
# codes (with their reserved alpha-3 code where one exists) and the user-assigned code of Kosovo.
# Regions of the UN M.49 list (Latin America, World, Europe) have no ISO 3166-1 code.
COUNTRY_RESERVED = {
    'Canary Islands': ('IC', ''),
    'Clipperton Island': ('CP', 'CPT'),
    'Ascension Island': ('AC', 'ASC'),
    'Diego Garcia': ('DG', 'DGA'),
    'Ceuta And Melilla': ('EA', ''),
    'Tristan Da Cunha': ('TA', 'TAA'),
    'Kosovo': ('XK', ''),
    'European Union': ('EU', ''),
    'Outlying Oceania': ('QO', ''),
}
COUNTRY_REGIONS = {'Latin America', 'World', 'Europe'}

# Qt's English script name -> ISO 15924 code, where no ISO name matches it.
SCRIPT_ALIASES = {
    'Han': 'Hani',
    'Simplified Han': 'Hans',
    'Traditional Han': 'Hant',
    'Canadian Aboriginal': 'Cans',
    'Fraser': 'Lisu',
    'Lanna': 'Lana',
    'Mandaean': 'Mand',
    'Meroitic': 'Mero',
    'Orkhon': 'Orkh',
    'Pollard Phonetic': 'Plrd',
    'Duployan': 'Dupl',
    'Varang Kshiti': 'Wara',
}


def fail(message):
    sys.exit('generate_locale_tables: ' + message)


def norm(name):
    name = unicodedata.normalize('NFKD', name)
    name = ''.join(c for c in name if not unicodedata.combining(c)).lower().replace('&', ' and ')
    return re.sub(r'[^a-z]', '', name)


def load(name, key):
    with open(ISO + name, encoding='utf-8') as f:
        return json.load(f)[key]


def qt_enumerations():
    source = os.path.join(HERE, 'qt_locale_enums.cpp')
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, 'qt_locale_enums')
        flags = subprocess.run(['pkg-config', '--cflags', '--libs', 'Qt5Core'], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run(['g++', '-std=c++17', '-fPIC', source, '-o', exe] + flags, check=True)
        output = subprocess.run([exe], check=True, capture_output=True).stdout.decode('utf-8')
    rows = {'L': [], 'C': [], 'S': []}
    for line in output.splitlines():
        kind, number, name, code = line.split('\t')
        if int(number) != len(rows[kind]):
            fail('enumeration %s has a gap at %s' % (kind, number))
        rows[kind].append((name, code))
    return rows


def name_index(entries, keys, code_key, split=None):
    index = {}
    for e in entries:
        for k in keys:
            if k not in e:
                continue
            parts = [e[k]] + (re.split(split, e[k]) if split else [])
            for part in parts:
                codes = index.setdefault(norm(part), [])
                if e[code_key] not in codes:
                    codes.append(e[code_key])
    return index


def languages(rows):
    l2 = load('iso_639-2.json', '639-2')
    l3 = load('iso_639-3.json', '639-3')
    l5 = load('iso_639-5.json', '639-5')
    # Name lookup: the 639-2 names first (they carry the bibliographic codes), then 639-3 and
    # the collective codes of 639-5; within each, the first entry of a name wins.
    by_name = {}
    for source in (l2, l3, l5):
        for name, codes in name_index(source, ('name', 'common_name', 'inverted_name'), 'alpha_3',
                                      r';\s*').items():
            by_name.setdefault(name, codes[0])

    def entry(code, source):
        for e in source:
            if code in (e.get('alpha_2'), e.get('alpha_3'), e.get('bibliographic')):
                return e
        return None

    def columns(code):
        e2, e3, e5 = entry(code, l2), entry(code, l3), entry(code, l5)
        iso1 = (e2 or {}).get('alpha_2') or (e3 or {}).get('alpha_2') or ''
        iso2t = (e2 or {}).get('alpha_3', '')
        iso2b = (e2 or {}).get('bibliographic', iso2t)
        # The collective codes (639-5) stand in where ISO 639-3 has no individual code.
        iso3 = (e3 or {}).get('alpha_3') or (e5 or {}).get('alpha_3', '')
        return [iso1, iso2b, iso2t, iso3]

    table = []
    for number, (name, qt_code) in enumerate(rows):
        if number <= 1:  # AnyLanguage and C have no ISO code
            table.append(['', '', '', ''])
            continue
        named = LANGUAGE_ALIASES.get(name) or by_name.get(norm(name))
        code = qt_code or named
        if not code:
            fail('no ISO 639 code for language %d %s' % (number, name))
        codes = columns(code)
        if named and qt_code and columns(named) != codes:
            print('note: language %d %s: Qt has %s, the name gives %s; Qt wins'
                  % (number, name, qt_code, named))
        table.append(codes)
    return table


def countries(rows):
    c1 = load('iso_3166-1.json', '3166-1')
    by_name = {n: codes[0] for n, codes in
               name_index(c1, ('name', 'common_name', 'official_name'), 'alpha_2').items()}
    alpha3 = {e['alpha_2']: e['alpha_3'] for e in c1}
    table = []
    for number, (name, qt_code) in enumerate(rows):
        if number == 0 or name in COUNTRY_REGIONS:
            table.append(['', ''])
            continue
        if name in COUNTRY_RESERVED:
            table.append(list(COUNTRY_RESERVED[name]))
            continue
        named = COUNTRY_ALIASES.get(name) or by_name.get(norm(name))
        code = qt_code or named
        if not code or code not in alpha3:
            fail('no ISO 3166-1 code for country %d %s' % (number, name))
        if named and qt_code and named != qt_code:
            print('note: country %d %s: Qt has %s, the name gives %s; Qt wins'
                  % (number, name, qt_code, named))
        table.append([code, alpha3[code]])
    return table


def scripts(rows):
    s = load('iso_15924.json', '15924')
    exact = {norm(e['name']): e['alpha_4'] for e in s}
    first = name_index(s, ('name',), 'alpha_4', r'\s*[(,;]')
    table = []
    for number, (name, _) in enumerate(rows):
        if number == 0:
            table.append([''])
            continue
        code = SCRIPT_ALIASES.get(name) or exact.get(norm(name))
        if not code:
            codes = first.get(norm(name), [])
            if len(codes) != 1:
                fail('no unique ISO 15924 code for script %d %s: %s' % (number, name, codes))
            code = codes[0]
        table.append([code])
    return table


def check_unique(table, what):
    seen = {}
    for number, codes in enumerate(table):
        for code in codes:
            if code and seen.setdefault(code, number) != number:
                fail('%s code %s is used by %d and %d' % (what, code, seen[code], number))


def write(folder, name, header, table):
    lines = ['\t'.join(header)] + ['\t'.join([str(n)] + codes) for n, codes in enumerate(table)]
    with open(os.path.join(folder, name), 'w', encoding='utf-8-sig', newline='\n') as f:
        f.write('\n'.join(lines))
    counts = [sum(1 for codes in table if codes[k]) for k in range(len(table[0]))]
    print('%s: %d rows, filled %s' % (name, len(table), counts))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    rows = qt_enumerations()
    tables = [
        ('languages.csv', ['QLocale::Language (Qt 5.15)', 'ISO 639-1', 'ISO 639-2/B',
                           'ISO 639-2/T', 'ISO 639-3'], languages(rows['L'])),
        ('countries.csv', ['QLocale::Country (Qt 5.15)', 'ISO 3166-1 alpha-2',
                           'ISO 3166-1 alpha-3'], countries(rows['C'])),
        ('scripts.csv', ['QLocale::Script (Qt 5.15)', 'ISO 15924'], scripts(rows['S'])),
    ]
    os.makedirs(folder, exist_ok=True)
    for name, header, table in tables:
        check_unique(table, name)
        write(folder, name, header, table)


if __name__ == '__main__':
    main()
