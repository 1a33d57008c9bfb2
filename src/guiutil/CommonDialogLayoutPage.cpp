#include "guiutil/CommonDialogLayoutPage.h"

#include "guiutil/LayoutUtil.h"

#include <QLabel>
#include <QVBoxLayout>

CommonDialogLayoutPage::CommonDialogLayoutPage(QWidget *parent)
    : CommonDialogPage(parent), _pageLayout(new QVBoxLayout(this))
{
    _pageLayout->setAlignment(Qt::AlignTop);
}

void CommonDialogLayoutPage::addPageWidget(QWidget *widget, const QString &title, const QString &description)
{
    _pageLayout->addSpacing(20);
    auto *row = new QVBoxLayout();
    _pageLayout->addLayout(row);
    // Descriptions and widgets line up with the text of a radio button below the title.
    const int indent = LayoutUtil::radioButtonMargins().left();

    if (!title.isEmpty()) {
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 10pt; font-weight: bold; }"));
        // A long title (German ones are) wraps rather than widening the page past its dialog.
        titleLabel->setWordWrap(true);
        row->addWidget(titleLabel);
    }
    if (!description.isEmpty()) {
        auto *descriptionLabel = new QLabel(description, this);
        descriptionLabel->setContentsMargins(indent, 0, 0, 0);
        descriptionLabel->setStyleSheet(QStringLiteral("QLabel { font-style: italic; }"));
        descriptionLabel->setWordWrap(true);
        descriptionLabel->setContextMenuPolicy(Qt::NoContextMenu);
        connect(descriptionLabel, &QLabel::linkActivated, this, &CommonDialogPage::pageIdLinkActivated);
        row->addWidget(descriptionLabel);
    }
    if (widget) {
        widget->setContentsMargins(indent, 0, 0, 0);
        row->addWidget(widget);
    }
}
