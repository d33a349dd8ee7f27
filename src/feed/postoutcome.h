#pragma once

#include <QString>

// What a post, a share or a comment the site took does for the walls: they show it at once
// ("StatusUploaded"), wherever the member is by then.
namespace PostOutcome {

void announce();

}
