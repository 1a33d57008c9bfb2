#pragma once

#include "app/widgets/TagEditorWidget.h"

#include <QList>

// A tag editor that knows, per index, whether all selected files hold the same value there
// (uniform). Only uniform indices are written back, and only those the user changed since they
// were shown: an index shown as different keeps each file's own value, and an untouched index
// keeps the items as loaded even when the control cannot show their value.
class UniformTagEditorWidget : public TagEditorWidget
{
    Q_OBJECT

public:
    // Calls flipIsUniform when the index's state differs from uniform.
    void setIsUniform(int index, bool uniform);
    bool isUniform(int index) const { return index >= 0 && index < _isUniform.size() && _isUniform.at(index); }
    // Whether the user changed the index since it was shown: typed input, a switch to overwriting
    // the files' differing values, or details set.
    bool isTouched(int index) const { return index >= 0 && index < _isTouched.size() && _isTouched.at(index); }

    void setupEditor() override;
    void insertTagItemIndex(const TagItem *item, int index) override;
    void removeTagItemIndex(int index) override;
    // Uniform and touched.
    bool mustBeUpdated(const AudioFile *file, int index) const override;
    // Flips the uniform state of the index; an index made uniform this way overwrites the files'
    // values and so counts as touched.
    virtual void flipIsUniform(int index);

protected:
    UniformTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent);

    // Subclasses call this when the user changes the value shown at the index.
    void setTouched(int index, bool touched = true);

private:
    QList<bool> _isUniform;
    QList<bool> _isTouched;
};
