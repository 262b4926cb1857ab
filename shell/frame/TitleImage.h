// The title image: the picture behind the splash window and the About box,
// loaded once at start-up. "title.png" in the program's folder takes the
// place of the built-in picture (480 x 201, drawn by the program). Drawn
// unscaled from its top-left corner.
#pragma once

#include <QImage>

// Loads the image (the program's folder from the application object).
void LoadTitleImage();
// The image; a null image before LoadTitleImage and after FreeTitleImage.
const QImage& GetTitleImage();
void FreeTitleImage();
// The built-in picture.
QImage MakeBuiltInTitleImage();
