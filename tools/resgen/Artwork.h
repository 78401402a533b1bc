#pragma once

#include <QImage>
#include <QString>

#include <vector>

// The program's branding pictures, drawn at build time so no binary artwork is kept in
// the repository. Each has the name the splash window looks it up by.
struct NamedPicture
{
    QString name;
    QImage image;
};

std::vector<NamedPicture> drawBrandingPictures();
