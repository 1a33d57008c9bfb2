#pragma once

#include "app/widgets/MultiLineStringTagEditorWidget.h"

// Edits comments: the text, and through each line's details button the comment's description and
// language.
class CommentTagEditorWidget : public MultiLineStringTagEditorWidget
{
    Q_OBJECT

public:
    CommentTagEditorWidget(TagEditorType editorType, QWidget *parent);

    QList<TagEditorDetail> supportedDetails() const override;
    // The language travels as its ISO 639-2/T code.
    QVariant obtainDetail(const TagItem *item, TagEditorDetail detail) const override;
    void updateDetail(TagItem *item, TagEditorDetail detail, const QVariant &value) override;
};
