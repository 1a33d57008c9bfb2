/* Prints, for generate_locale_tables.py, the name of each locale's language and script in that
 * locale itself (CLDR through ICU): reads one ICU locale id a line ("sr_Latn", "es") and writes
 *   id, language name, script name
 * tab-separated, in the form a name takes inside a text ("español", "繁體"), not at its start.
 * A locale ICU has no data of its own for gets empty names: a fallback to another locale would
 * name the language in a language that is not its own. */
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
            uldn_close(names);
        } else {
            putchar('\t');
        }
        putchar('\n');
    }
    return 0;
}
