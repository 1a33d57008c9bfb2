/*
 * Tracks for each tag item index whether all loaded files share its value and whether that value
 * was touched. The two lists run parallel to the base class's items: setupEditor() rebuilds them,
 * and inserting or removing an item adjusts both. mustBeUpdated() combines the two flags, so
 * differing values are left alone until the index is made uniform.
 */
#include "app/widgets/UniformTagEditorWidget.h"

#include "coreutil/VariantUtil.h"
#include "tagutil/TagItem.h"

UniformTagEditorWidget::UniformTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : TagEditorWidget(type, editorType, parent)
{
}

void UniformTagEditorWidget::setIsUniform(int index, bool uniform)
{
    if (index >= 0 && index < _isUniform.size() && _isUniform.at(index) != uniform)
        flipIsUniform(index);
}

void UniformTagEditorWidget::setupEditor()
{
    TagEditorWidget::setupEditor();
    const int count = tagItemCount();
    _isUniform = QList<bool>();
    _isTouched = QList<bool>();
    const int files = loadedFileCount();
    for (int i = 0; i < count; ++i) {
        VariantUtil::UniformData data;
        bool differs = false;
        // Stops at the first difference. A file lacking the item contributes an invalid QVariant
        // to the comparison; without files the index counts as uniform.
        for (int place = 0; !differs && place < files; ++place) {
            const TagItem *item = workingTagItemAt(place, i);
            differs = data.addData(item ? item->value() : QVariant());
        }
        _isUniform.append(!differs);
        _isTouched.append(false);
    }
}

void UniformTagEditorWidget::insertTagItemIndex(const TagItem *item, int index)
{
    TagEditorWidget::insertTagItemIndex(item, index);
    // The index is clamped: in a list of three, -1 inserts at 0 and 9 at 3.
    _isUniform.insert(qBound(0, index, _isUniform.size()), true);
    _isTouched.insert(qBound(0, index, _isTouched.size()), false);
}

void UniformTagEditorWidget::removeTagItemIndex(int index)
{
    TagEditorWidget::removeTagItemIndex(index);
    if (index >= 0 && index < _isUniform.size())
        _isUniform.removeAt(index);
    if (index >= 0 && index < _isTouched.size())
        _isTouched.removeAt(index);
}

bool UniformTagEditorWidget::mustBeUpdated(const AudioFile *, int index) const
{
    return isUniform(index) && isTouched(index);
}

void UniformTagEditorWidget::flipIsUniform(int index)
{
    if (index < 0 || index >= _isUniform.size())
        return;
    _isUniform[index] = !_isUniform.at(index);
    // Turning uniform counts as an edit, so mustBeUpdated() becomes true; turning back clears both
    // flags.
    _isTouched[index] = _isUniform.at(index);
}

void UniformTagEditorWidget::setTouched(int index, bool touched)
{
    if (index >= 0 && index < _isTouched.size())
        _isTouched[index] = touched;
}
