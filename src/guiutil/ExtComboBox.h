#pragma once

#include <QComboBox>
#include <QEvent>

// The program's common combo box: it takes the mouse wheel only while it has focus, so scrolling a
// page never changes its value; it reports when its popup opens and when it has closed (and whether
// an entry was picked); it selects entries at any depth of a tree model; and it can size itself to
// its current entry.
class ExtComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ExtComboBox(QWidget *parent = nullptr);

    // The entry that is current, in the model column under the root model index.
    QModelIndex currentModelIndex() const;
    // Makes an index of any depth current; an invalid index clears the choice.
    void setCurrentModelIndex(const QModelIndex &index);
    // The size hint of the current entry alone, for a combo box as narrow as its choice.
    QSize currentSizeHint() const;

    // The event that the combo box posts to itself when its popup was hidden.
    static QEvent::Type popupHiddenEventType();

signals:
    void popupShown();
    // Delivered from the event loop after the popup closed, so listeners see a pick in effect.
    void popupHidden(bool activated);

public slots:
    void showPopup() override;
    // Shows the popup without the opening animation.
    void showPopupInstantly();
    void hidePopup() override;

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void onActivated();

private:
    bool _popupClosing = false;
    bool _activated = false;
};
