// The About button's face and the window's icon, painted: no image file to ship or find.
#pragma once

#include <QIcon>

namespace morlaine {

// A small letter i in a blue disc, 20 x 20. The greyed image of the disabled state is made
// by the icon itself.
QIcon InformationIcon();

} // namespace morlaine
