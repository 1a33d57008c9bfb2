#!/usr/bin/python3
"""Generates src/coreutil/data/{languages,countries,scripts}.csv, the German names beside them,
src/coreutil/data/{languagenames,countrynames,scriptnames}.csv, and the native names of Qt's
locales, src/coreutil/data/nativenames.csv.

The rows follow Qt 5.15's QLocale enumerations (numbers and English names printed by
qt_locale_enums.cpp, compiled on the fly against the installed Qt); the codes come from Debian's
iso-codes data (/usr/share/iso-codes/json). A value is matched to its ISO entry by, in this order:
  1. the code of Qt's own locale data for the value, when Qt has locale data for it;
  2. a hand alias below, where Qt's English name differs from every ISO name;
  3. the English name, compared without case, accents and punctuation.
Where 1 and 3 both give an answer they must agree; the script stops otherwise.

The German names are iso-codes' German translations (/usr/share/locale/de/LC_MESSAGES/iso_*.mo) of
the ISO name of each row's code, shortened to the name a list shows (see german_* below), or a hand
name below where the translation is missing, reads badly or is not the name CLDR gives. Apostrophes
are typographic ones (’), as CLDR writes them. A row without a German name is left empty and shows
Qt's English name.

The native names are, for every language and script that Qt has locale data for, the name of the
language and of the script in that language and script itself, from CLDR as the installed ICU
holds it (icu_native_names.c, compiled on the fly; Debian's libicu-dev): Qt names a language only
as one country speaks it ("español de México") and has no native script names. Beside them stand
the locale's own pattern and separator for naming a locale ("{0}（{1}）", "{0}，{1}": 中文（繁體，台灣）),
which Qt does not have either. A pair for which ICU has no locale data of its own has no names
and the pattern of CLDR's root locale.

Run once after a Qt or iso-codes upgrade and commit the result:
    tools/localetables/generate_locale_tables.py [output folder]
"""

import gettext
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


# German names by ISO 639-3 (or 639-2/T) code, where the translation reads badly in a list or is not
# the name CLDR gives.
GERMAN_LANGUAGES = {
    'ell': 'Griechisch',
    'kal': 'Grönländisch',
    'nob': 'Norwegisch (Bokmål)',
    'nno': 'Norwegisch (Nynorsk)',
    'smj': 'Lule-Samisch',
    'egy': 'Altägyptisch',
    'arc': 'Aramäisch',
    'ton': 'Tongaisch',
    'tpi': 'Tok Pisin',
    'xmn': 'Manichäisches Mittelpersisch',
    'ewe': 'Ewe',
    'que': 'Quechua',
    'khm': 'Khmer',
    'nso': 'Nord-Sotho',
    'yor': 'Yoruba',
    'ibo': 'Igbo',
    'hmd': 'A-Hmao',  # iso-codes leaves "Large Flowery Miao" in English
    'bel': 'Belarussisch',
    'mya': 'Birmanisch',
    'prg': 'Altpreußisch',  # the Baltic language, not the German dialect
    'wae': 'Walserdeutsch',  # "Walser" names the people
    'shi': 'Taschelhit',
    'kkj': 'Kako',
    'yue': 'Kantonesisch',  # the name a German list gives the language, as CLDR does
}

# German names by ISO 3166-1 alpha-2 code, where the translation is missing or half English, is the
# formal name of a state or covers more than Qt's country.
GERMAN_COUNTRIES = {
    'BN': 'Brunei',
    'CC': 'Kokosinseln',
    'CX': 'Weihnachtsinsel',
    'FK': 'Falklandinseln',
    'FM': 'Mikronesien',
    'FO': 'Färöer',
    'GS': 'Südgeorgien und die Südlichen Sandwichinseln',
    'MF': 'Saint-Martin',
    'PS': 'Palästinensische Autonomiegebiete',
    'RU': 'Russland',
    'SH': 'St. Helena',
    'SX': 'Sint Maarten',
    'UM': 'Amerikanische Überseeinseln',
    'VA': 'Vatikanstadt',
}

# German names of Qt's countries that have no entry in ISO 3166-1 (COUNTRY_RESERVED, COUNTRY_REGIONS).
GERMAN_UNLISTED_COUNTRIES = {
    'Canary Islands': 'Kanarische Inseln',
    'Clipperton Island': 'Clipperton-Insel',
    'Ascension Island': 'Ascension',
    'Diego Garcia': 'Diego Garcia',
    'Ceuta And Melilla': 'Ceuta und Melilla',
    'Tristan Da Cunha': 'Tristan da Cunha',
    'Kosovo': 'Kosovo',
    'European Union': 'Europäische Union',
    'Outlying Oceania': 'Äußeres Ozeanien',
    'Latin America': 'Lateinamerika',
    'World': 'Welt',
    'Europe': 'Europa',
}

# German names by ISO 15924 code, where the translation names the standard's variant in brackets
# or is not the name CLDR gives.
GERMAN_SCRIPTS = {
    'Armi': 'Reichsaramäisch',
    'Phlp': 'Psalter-Pahlavi',
    'Hans': 'Vereinfachtes Han',
    'Hant': 'Traditionelles Han',
    'Hanb': 'Han mit Bopomofo',
    'Cans': 'Kanadische Silbenschrift',
    'Xsux': 'Keilschrift',
    'Sgnw': 'SignWriting',
    'Dupl': 'Duployé-Stenografie',
    'Jpan': 'Japanisch',
    'Kore': 'Koreanisch',
    'Jamo': 'Jamo',
    'Mymr': 'Birmanisch',  # iso-codes names the country
}

# The name of the "any" value of each enumeration (Qt's "Default").
GERMAN_DEFAULT = 'Standard'


def fail(message):
    sys.exit('generate_locale_tables: ' + message)


def norm(name):
    name = unicodedata.normalize('NFKD', name)
    name = ''.join(c for c in name if not unicodedata.combining(c)).lower().replace('&', ' and ')
    return re.sub(r'[^a-z]', '', name)


def load(name, key):
    with open(ISO + name, encoding='utf-8') as f:
        return json.load(f)[key]


def run_compiled(compiler, source, package, standard, given=''):
    """Compiles source against a pkg-config package and returns what it prints for given."""
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, 'program')
        flags = subprocess.run(['pkg-config', '--cflags', '--libs', package], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run([compiler, standard, '-fPIC', os.path.join(HERE, source), '-o', exe] + flags,
                       check=True)
        return subprocess.run([exe], input=given.encode('utf-8'), check=True,
                              capture_output=True).stdout.decode('utf-8')


def qt_enumerations():
    output = run_compiled('g++', 'qt_locale_enums.cpp', 'Qt5Core', '-std=c++17')
    rows = {'L': [], 'C': [], 'S': [], 'P': []}
    for line in output.splitlines():
        if line.startswith('P\t'):
            _, language, script, code, default = line.split('\t')
            rows['P'].append((int(language), int(script), code, default == '1'))
            continue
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


def german(domain):
    with open('/usr/share/locale/de/LC_MESSAGES/%s.mo' % domain, 'rb') as f:
        catalog = gettext.GNUTranslations(f)
    # None for a name without a German translation.
    return lambda name: catalog._catalog.get(name) if name in catalog._catalog else None


def list_name(text):
    # "Spanisch; Kastilianisch" -> "Spanisch"; "Altgriechisch (bis 1453)" -> "Altgriechisch".
    text = text.split(';')[0].strip()
    return re.sub(r'\s*\([^)]*\)$', '', text).strip()


def german_languages(rows, table):
    sources = []
    for domain, key in (('iso_639-3', '639-3'), ('iso_639-2', '639-2'), ('iso_639-5', '639-5')):
        entries = {e['alpha_3']: e for e in load(domain + '.json', key)}
        sources.append((entries, german(domain)))
    names = []
    for number, codes in enumerate(table):
        if number <= 1:
            names.append(GERMAN_DEFAULT if number == 0 else '')
            continue
        code = codes[3] or codes[2]
        name = GERMAN_LANGUAGES.get(code) or GERMAN_LANGUAGES.get(codes[2])
        for entries, translate in sources:
            if name:
                break
            e = entries.get(code) or entries.get(codes[2])
            if e:
                translated = translate(e.get('common_name', e['name'])) or translate(e['name'])
                name = list_name(translated) if translated else None
        names.append(name or '')
    return names


def german_countries(rows, table):
    entries = {e['alpha_2']: e for e in load('iso_3166-1.json', '3166-1')}
    translate = german('iso_3166-1')
    names = []
    for number, ((qt_name, _), codes) in enumerate(zip(rows, table)):
        if number == 0:
            names.append(GERMAN_DEFAULT)
            continue
        name = GERMAN_COUNTRIES.get(codes[0]) or GERMAN_UNLISTED_COUNTRIES.get(qt_name)
        if not name:
            e = entries.get(codes[0])
            if not e:
                fail('no German name for country %d %s' % (number, qt_name))
            name = translate(e.get('common_name', e['name'])) or translate(e['name'])
            if not name:
                fail('no German translation for country %d %s' % (number, qt_name))
        names.append(name)
    return names


def german_scripts(rows, table):
    entries = {e['alpha_4']: e for e in load('iso_15924.json', '15924')}
    translate = german('iso_15924')
    names = []
    for number, codes in enumerate(table):
        if number == 0:
            names.append(GERMAN_DEFAULT)
            continue
        name = GERMAN_SCRIPTS.get(codes[0])
        if not name:
            translated = translate(entries[codes[0]]['name'])
            # "Ahom, Tai Ahom" -> "Ahom": the first of several names.
            name = list_name(translated).split(',')[0].strip() if translated else ''
        names.append(name)
    return names


def typographic_apostrophes(names):
    # "Côte d'Ivoire" -> "Côte d’Ivoire": one form in every table, as the script table's "N’Ko".
    return [name.replace("'", '\u2019') for name in names]


def write_names(folder, name, header, names):
    lines = ['\t'.join(header)] + ['%d\t%s' % (n, text) for n, text in enumerate(names)]
    with open(os.path.join(folder, name), 'w', encoding='utf-8-sig', newline='\n') as f:
        f.write('\n'.join(lines))
    print('%s: %d rows, %d named' % (name, len(names), sum(1 for text in names if text)))


def native_names(pairs, scripts):
    """Rows of language number, script number, native language name, native script name, and the
    locale's pattern and separator for naming a locale."""
    # ICU's locale id: the language alone where the script is its default one.
    ids = ['%s_%s' % (code, scripts[script][0]) if not default else code
           for _, script, code, default in pairs]
    output = run_compiled('gcc', 'icu_native_names.c', 'icu-uc', '-std=c11', '\n'.join(ids) + '\n')
    names = {}
    for line in output.splitlines():
        locale_id, *fields = line.split('\t')
        names[locale_id] = fields
    table = []
    for (language, script, _, _), locale_id in sorted(zip(pairs, ids)):
        table.append([str(language), str(script)] + names.get(locale_id, ['', '', '', '']))
    return table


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
    names = [
        ('languagenames.csv', 'QLocale::Language (Qt 5.15)', german_languages(rows['L'], tables[0][2])),
        ('countrynames.csv', 'QLocale::Country (Qt 5.15)', german_countries(rows['C'], tables[1][2])),
        ('scriptnames.csv', 'QLocale::Script (Qt 5.15)', german_scripts(rows['S'], tables[2][2])),
    ]
    for name, first, german_names in names:
        write_names(folder, name, [first, 'German'], typographic_apostrophes(german_names))
    native = native_names(rows['P'], tables[2][2])
    lines = ['\t'.join(['QLocale::Language (Qt 5.15)', 'QLocale::Script (Qt 5.15)', 'Native language',
                        'Native script', 'Native pattern', 'Native separator'])] + \
        ['\t'.join(row) for row in native]
    with open(os.path.join(folder, 'nativenames.csv'), 'w', encoding='utf-8-sig', newline='\n') as f:
        f.write('\n'.join(lines))
    print('nativenames.csv: %d rows, %d languages and %d scripts named, %d patterns'
          % (len(native), sum(1 for row in native if row[2]), sum(1 for row in native if row[3]),
             sum(1 for row in native if row[4])))


if __name__ == '__main__':
    main()
