#include "app/widgets/StringTagEditorWidget.h"

#include "coreutil/StringUtil.h"
#include "guiutil/ExtLineEdit.h"
#include "tagutil/TagItem.h"

#include <QCompleter>
#include <QMap>

StringTagEditorWidget::StringTagEditorWidget(TagItemType type, TagEditorType editorType, QWidget *parent)
    : LineTagEditorWidget(type, editorType, parent)
{
}

QWidget *StringTagEditorWidget::createEditorWidget(QWidget *parent)
{
    auto *lineEdit = new ExtLineEdit(parent);
    connect(lineEdit, &QLineEdit::returnPressed, this, &StringTagEditorWidget::onReturnPressed);
    connect(lineEdit, &QLineEdit::textChanged, this, &StringTagEditorWidget::onInputChanged);
    return lineEdit;
}

void StringTagEditorWidget::displayData(QWidget *editorWidget, const QList<const TagItem *> &items, bool showValue)
{
    auto *lineEdit = static_cast<QLineEdit *>(editorWidget);
    if (showValue && !items.isEmpty() && items.first()) {
        lineEdit->setText(items.first()->toString(QString()));
        return;
    }
    lineEdit->clear();
    // Each value once: texts that differ only in case, spaces or punctuation share a key, and the
    // first file's spelling is the one offered.
    QMap<QString, QString> textsByKey;
    for (const TagItem *item : items) {
        if (!item)
            continue;
        const QString text = item->toString(QString());
        const QString key = StringUtil::indexString(text);
        if (!textsByKey.contains(key))
            textsByKey.insert(key, text);
    }
    QCompleter *completer = nullptr;
    if (!textsByKey.isEmpty()) {
        completer = new QCompleter(textsByKey.values(), lineEdit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
    }
    // The line edit deletes the completer it replaces when that is its child, as the ones made
    // here are.
    lineEdit->setCompleter(completer);
}

bool StringTagEditorWidget::isEmptyData(const QWidget *editorWidget) const
{
    return static_cast<const QLineEdit *>(editorWidget)->text().trimmed().isEmpty();
}

void StringTagEditorWidget::updateTagItem(TagItem *item, const QWidget *editorWidget)
{
    item->setValue(static_cast<const QLineEdit *>(editorWidget)->text());
}
