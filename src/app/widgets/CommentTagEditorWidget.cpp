/*
 * Ties the comment editor to localized text items: obtainDetail() reads a detail out of an item
 * and updateDetail() writes one back. Both work only on a LocalizedTextTagItem and handle the
 * details that supportedDetails() announces, so a new detail has to be added in all three places.
 */
#include "app/widgets/CommentTagEditorWidget.h"

#include "coreutil/LocaleUtil.h"
#include "tagutil/LocalizedTextTagItem.h"

CommentTagEditorWidget::CommentTagEditorWidget(TagEditorType editorType, QWidget *parent)
    : MultiLineStringTagEditorWidget(TagItemType::Comment, editorType, parent)
{
    setShowDetailButton(true);
}

QList<TagEditorDetail> CommentTagEditorWidget::supportedDetails() const
{
    return {TagEditorDetail::Description, TagEditorDetail::Language};
}

QVariant CommentTagEditorWidget::obtainDetail(const TagItem *item, TagEditorDetail detail) const
{
    // The cast also yields null for a null item, so both cases end in an invalid QVariant.
    const auto *comment = dynamic_cast<const LocalizedTextTagItem *>(item);
    if (!comment)
        return QVariant();
    switch (detail) {
    case TagEditorDetail::Description:
        return comment->description();
    case TagEditorDetail::Language:
        return LocaleUtil::languageToCode(comment->language(), LocaleUtil::Iso639_2T);
    }
    return QVariant();
}

void CommentTagEditorWidget::updateDetail(TagItem *item, TagEditorDetail detail, const QVariant &value)
{
    auto *comment = dynamic_cast<LocalizedTextTagItem *>(item);
    if (!comment)
        return;
    switch (detail) {
    case TagEditorDetail::Description:
        comment->setDescription(value.toString());
        break;
    case TagEditorDetail::Language:
        // Reverses the conversion in obtainDetail(), which hands out the code as text.
        comment->setLanguage(LocaleUtil::codeToLanguage(value.toString()));
        break;
    }
}
