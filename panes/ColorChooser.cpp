/*
 * Asks the user for a colour through a replaceable chooser, by default Qt's colour dialog.
 * GetColorChooser returns the one set by SetColorChooser, or the built-in one while none is set.
 */
#include "panes/ColorChooser.h"

#include "view/ColorScheme.h"

#include <QColorDialog>

namespace {

QColor ToColor(uint32_t c) { return QColor(static_cast<int>(RgbRed(c)), static_cast<int>(RgbGreen(c)), static_cast<int>(RgbBlue(c))); }

uint32_t FromColor(const QColor& c)
{
    return MakeRgb(static_cast<uint32_t>(c.red()), static_cast<uint32_t>(c.green()), static_cast<uint32_t>(c.blue()));
}

class DialogChooser : public ColorChooser {
public:
    bool ChooseColor(QWidget* parent, uint32_t& color, std::array<uint32_t, 16>& custom) override
    {
        // Entries beyond the slots Qt offers are neither shown nor changed.
        const int count = std::min(QColorDialog::customCount(), static_cast<int>(custom.size()));
        for (int i = 0; i < count; ++i)
            QColorDialog::setCustomColor(i, ToColor(custom[static_cast<size_t>(i)]));
        QColorDialog dialog(ToColor(color), parent);
        // A rejected dialog returns before either reference is written, so the caller keeps its
        // colour and custom list.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        color = FromColor(dialog.selectedColor());
        for (int i = 0; i < count; ++i)
            custom[static_cast<size_t>(i)] = FromColor(QColorDialog::customColor(i));
        return true;
    }
};

// Not owned: a chooser set here must outlive its use, and setting null brings the built-in one
// back.
ColorChooser* g_chooser = nullptr;

} // namespace

ColorChooser& GetColorChooser()
{
    static DialogChooser builtIn;
    return g_chooser != nullptr ? *g_chooser : builtIn;
}

void SetColorChooser(ColorChooser* chooser) { g_chooser = chooser; }
