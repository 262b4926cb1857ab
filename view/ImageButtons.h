// Push buttons that show a picture instead of a caption: CButtonChartCellRender
// shows one of the chart's 16 x 16 task icons (the task colour dialog offers
// the icons on them), CButtonPNG a PNG picture of the program's resources.
// Both draw the hot state while the mouse is over them; with the style on
// they paint the style's push-button face, else a flat face with a raised or
// sunken edge. UI thread only.
#pragma once

#include "view/ImageButtonFace.h"

#include <QAbstractButton>
#include <QImage>

class ImageButtonBase : public QAbstractButton {
public:
    explicit ImageButtonBase(QWidget* parent = nullptr);

    // The style's face (default) or the flat one.
    void SetThemed(bool themed)
    {
        themed_ = themed;
        update();
    }
    bool IsHot() const { return hot_; }
    bool IsThemed() const { return themed_; }
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    ImageButtonState State() const;
    // The picture and its origin inside the face.
    virtual void PaintPicture(QPainter& painter, const ImageButtonState& state) = 0;
    virtual bool IsIconButton() const { return false; }
    virtual bool IsChosen() const { return false; }

private:
    bool hot_ = false;
    bool themed_ = true;
};

class CButtonChartCellRender : public ImageButtonBase {
public:
    explicit CButtonChartCellRender(QWidget* parent = nullptr) : ImageButtonBase(parent) {}

    void SetIcon(int icon)
    {
        icon_ = icon;
        update();
    }
    int Icon() const { return icon_; }
    void SetChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }

protected:
    void PaintPicture(QPainter& painter, const ImageButtonState& state) override;
    bool IsIconButton() const override { return true; }
    bool IsChosen() const override { return chosen_; }

private:
    int icon_ = -1;
    bool chosen_ = false;
};

class CButtonPNG : public ImageButtonBase {
public:
    explicit CButtonPNG(QWidget* parent = nullptr) : ImageButtonBase(parent) {}

    // The picture ":/view/<name>.png"; a missing one leaves the button
    // without a picture (false).
    bool LoadPng(const QString& name);
    const QImage& Image() const { return image_; }

protected:
    void PaintPicture(QPainter& painter, const ImageButtonState& state) override;

private:
    QImage image_;
};
