#pragma once

#include "support/temp_folder.h"

namespace testing_support {

// A show of two songs of about two seconds each: ONE.CMF with a title
// ("First_Song", underscore and all) and a composer, TWO.CMF with neither.
void write_two_song_show(const TempFolder& show);

}  // namespace testing_support
