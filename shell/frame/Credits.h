// The credits over the title picture: the acknowledgement of the OpenSSL
// toolkit and the program's copyright notice, drawn by the About box and the
// splash window. Their two fonts are fitted once and kept for the run.
#pragma once

#include <QString>

class QPainter;

// The one-line copyright notice (also the sample text for the line fonts).
QString CopyrightNotice();
// The two-line acknowledgement.
QString OpenSslAcknowledgement();
// Draws both texts with a transparent background: the acknowledgement at
// (14, 40) in RGB(219, 240, 255), the notice in white, right- and
// bottom-aligned within (0, 0, 468, 196).
void DrawCredits(QPainter& painter);
