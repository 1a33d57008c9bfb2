/*
 * Looks up a detail's display name by message id; without a default label, compilers can warn
 * about an unhandled enumerator.
 */
#include "app/widgets/TagEditorDetail.h"

#include "coreutil/MessageId.h"
#include "coreutil/UiString.h"

QString toUiString(TagEditorDetail detail)
{
    switch (detail) {
    case TagEditorDetail::Description:
        return UiString(0x38d265e3_msg).toString(false);
    case TagEditorDetail::Language:
        return UiString(0xea109f2f_msg).toString(false);
    }
    return QString();
}
