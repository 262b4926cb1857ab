// The About box: the program's name, version, build number and the running
// system over the title picture, with the credits. A borderless 480 x 200
// box that can be dragged by any point that is not its button.
#pragma once

#include "shell/frame/SimpleListView.h"

#include <QColor>
#include <QDialog>

#include <string>

class QPushButton;

// A string of the program's own version information ("FileVersion",
// "ProductVersion", "ProductName", ...), or empty for an unknown key.
std::wstring GetVersionString(const std::wstring& key);

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Appends a row: the label, ": " when the label is not empty, the value.
    void AddLine(const std::wstring& label, const std::wstring& value);

    const CSimpleListView& List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }
    // The OK button's background: the title picture's pixel at (423, 165),
    // red without a picture.
    QColor ButtonColour() const { return button_colour_; }
    // The fitted sample font's size (tenths of a point) and text height.
    int FittedSize() const { return fitted_size_; }
    int LineHeight() const { return line_height_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Initialise();

    CSimpleListView list_;
    QPushButton* ok_ = nullptr;
    QColor button_colour_;
    QPoint drag_offset_;
    int fitted_size_ = 0;
    int line_height_ = 0;
    bool ready_ = false;
};
