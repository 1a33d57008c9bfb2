/* Prints, for generate_locale_tables.py, the name of each locale's language and script in that
 * locale itself (CLDR through ICU), and the locale's own pattern for naming a locale: reads one ICU
 * locale id a line ("sr_Latn", "es") and writes
 *   id, language name, script name, pattern, separator
 * tab-separated, the names in the form they take inside a text ("español", "繁體"), not at its
 * start; the pattern puts the qualifiers after the language ("{0} ({1})", "{0}（{1}）") and the
 * separator joins two qualifiers ("{0}, {1}", "{0}，{1}").
 * A locale ICU has no data of its own for gets empty names, as a fallback to another locale would
 * name the language in a language that is not its own, and the pattern of the root locale. */
#include <unicode/uldnames.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <stdio.h>
#include <string.h>

static int is_available(const char *id)
{
    int32_t count = uloc_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        if (strcmp(uloc_getAvailable(i), id) == 0)
            return 1;
    }
    return 0;
}

static void print_name(int32_t length, const UChar *name, UErrorCode status)
{
    char utf8[1024];
    UErrorCode converted = U_ZERO_ERROR;
    if (U_FAILURE(status) || length <= 0) {
        return;
    }
    u_strToUTF8(utf8, sizeof utf8, NULL, name, length, &converted);
    if (U_SUCCESS(converted))
        fputs(utf8, stdout);
}

/* The pattern and separator as ICU applies them, each part inherited on its own from the parent
 * locales: the name of a locale of private-use codes, which no locale names, so each code stands
 * for itself ("qaa（Qaaa，QM）"). */
static void print_display_pattern(const char *id)
{
    UDisplayContext context[] = {UDISPCTX_STANDARD_NAMES, UDISPCTX_CAPITALIZATION_NONE,
                                 UDISPCTX_LENGTH_FULL, UDISPCTX_SUBSTITUTE};
    UErrorCode status = U_ZERO_ERROR;
    ULocaleDisplayNames *names = uldn_openForContext(id, context, 4, &status);
    UChar name[256];
    char text[1024] = "";
    int32_t length = uldn_localeDisplayName(names, "qaa_Qaaa_QM", name, 256, &status);
    uldn_close(names);
    u_strToUTF8(text, sizeof text, NULL, name, length, &status);
    char *language = strstr(text, "qaa");
    char *script = strstr(text, "Qaaa");
    char *country = strstr(text, "QM");
    if (U_FAILURE(status) || !language || !script || !country || language > script || script > country) {
        putchar('\t');
        return;
    }
    /* "qaa（Qaaa，QM）": "{0}（{1}）" and "{0}，{1}". */
    printf("%.*s{0}%.*s{1}%s\t{0}%.*s{1}", (int)(language - text), text, (int)(script - language - 3),
           language + 3, country + 2, (int)(country - script - 4), script + 4);
}

int main(void)
{
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        printf("%s\t", line);
        if (is_available(line)) {
            UDisplayContext context[] = {UDISPCTX_STANDARD_NAMES, UDISPCTX_CAPITALIZATION_NONE,
                                         UDISPCTX_LENGTH_FULL, UDISPCTX_NO_SUBSTITUTE};
            UErrorCode status = U_ZERO_ERROR;
            ULocaleDisplayNames *names = uldn_openForContext(line, context, 4, &status);
            char language[16] = "";
            char script[16] = "";
            UChar name[256];
            uloc_getLanguage(line, language, sizeof language, &status);
            uloc_getScript(line, script, sizeof script, &status);
            if (U_SUCCESS(status)) {
                UErrorCode nameStatus = U_ZERO_ERROR;
                print_name(uldn_languageDisplayName(names, language, name, 256, &nameStatus), name, nameStatus);
                putchar('\t');
                nameStatus = U_ZERO_ERROR;
                if (script[0])
                    print_name(uldn_scriptDisplayName(names, script, name, 256, &nameStatus), name, nameStatus);
            } else {
                putchar('\t');
            }
            putchar('\t');
            print_display_pattern(line);
            uldn_close(names);
        } else {
            fputs("\t\t", stdout);
            print_display_pattern("root");
        }
        putchar('\n');
    }
    return 0;
}
