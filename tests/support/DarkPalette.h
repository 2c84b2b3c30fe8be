/*
 * Builds a dark QPalette for tests. Window and button share one grey ground, and the three text
 * roles get near-white text. Base and the bevel roles get darker greys, the highlight is blue, and
 * the Disabled group gets a mid grey for the text roles.
 */
#pragma once
#include <QColor>
#include <QPalette>

namespace glimt::test {

// A desktop's dark colour scheme: light texts on dark grounds, greyed texts when disabled.
inline QPalette DarkPalette()
{
    QPalette p;
    const QColor ground(53, 53, 53), text(240, 240, 240), greyed(127, 127, 127);
    p.setColor(QPalette::Window, ground);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, ground);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(90, 90, 90));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(30, 30, 30));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Setting a role without a group sets it for every group, so only Disabled is overridden here
    // and Active and Inactive keep the light text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, greyed);
    return p;
}

} // namespace glimt::test
