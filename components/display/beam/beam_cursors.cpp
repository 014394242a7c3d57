/*
 * Builds four 16 by 16 cursor pictures from rows of text and registers each under a fixed name, so
 * that a lookup by that name finds a picture even in a program that brought none. Every picture
 * goes through one helper, which looks the name up first and registers only when nothing is found.
 * Pictures that are already registered when this runs are therefore the ones that stay, and the
 * only state involved is the cursor registry itself, since nothing is kept here.
 */
#include "components/display/beam/beam_cursors.h"

#include "platform/win/cursor.h"

namespace components::display {
namespace {

// The four names are decided one by one: a program that brings only "ZCURSOR_PAN" keeps that
// picture and gets the other three from here. The picture argument is built before the call, so
// DrawnCursor runs even for a name that turns out to be taken.
void RegisterOnce(const char* name, const winlayer::CursorPicture& picture) {
  // The lookup has to come before the registration, because a non-null handle is the only sign
  // that the name is already in use.
  if (LoadCursor(nullptr, name)) return;  // the program's own picture stays
  // Uses the same null instance as the lookup above; with another one the check and the
  // registration would not speak of the same cursor.
  winlayer::RegisterCursor(nullptr, name, picture);
}

}  // namespace

// All four pictures share the hot spot (7, 7), counted from zero at the top left. In the pan and
// tilt pictures the upright arrow fills rows 0 to 14 with its tips in column 7, so row 7 is its
// middle. A picture that is redrawn off this centre needs its hot spot moved with it. The names
// must match those the view looks up when it loads, or its cursor slots would not get these
// pictures.
void RegisterBeamCursors() {
  // Pan: arrows in the four directions.
  RegisterOnce("ZCURSOR_PAN", winlayer::DrawnCursor(
                                  {
                                      ".......X........",
                                      "......XoX.......",
                                      ".....XoooX......",
                                      "....XXXoXXX.....",
                                      "...X...o...X....",
                                      "..XX...o...XX...",
                                      ".XoX...o...XoX..",
                                      "XooooooooooooX..",
                                      ".XoX...o...XoX..",
                                      "..XX...o...XX...",
                                      "...X...o...X....",
                                      "....XXXoXXX.....",
                                      ".....XoooX......",
                                      "......XoX.......",
                                      ".......X........",
                                      "................",
                                  },
                                  7, 7));
  // Rotate: a circle's arrow round the vertical axis.
  RegisterOnce("ZCURSOR_ROTATE", winlayer::DrawnCursor(
                                     {
                                         "................",
                                         ".....XXXXXX.....",
                                         "...XXooooooXX...",
                                         "..XooXXXXXXooX..",
                                         ".XoXX......XXoX.",
                                         ".XoX........XoX.",
                                         "XoX..........XoX",
                                         "XoX.......X..XoX",
                                         "XoX.......XX.XoX",
                                         ".XoX......XoXXoX",
                                         ".XoXX.....XooooX",
                                         "..XooXXXXXXoooX.",
                                         "...XXooooooooX..",
                                         ".....XXXXXXXX...",
                                         "................",
                                         "................",
                                     },
                                     7, 7));
  // Tilt: an arrow up and down.
  RegisterOnce("ZCURSOR_TILT", winlayer::DrawnCursor(
                                   {
                                       ".......X........",
                                       "......XoX.......",
                                       ".....XoooX......",
                                       "....XoooooX.....",
                                       "...XXXXoXXXX....",
                                       "......XoX.......",
                                       "......XoX.......",
                                       "......XoX.......",
                                       "......XoX.......",
                                       "......XoX.......",
                                       "...XXXXoXXXX....",
                                       "....XoooooX.....",
                                       ".....XoooX......",
                                       "......XoX.......",
                                       ".......X........",
                                       "................",
                                   },
                                   7, 7));
  // Rotate and tilt: the circle's arrow crossed by the up and down arrow.
  RegisterOnce("ZCURSOR_ROTATETILT", winlayer::DrawnCursor(
                                         {
                                             ".......X........",
                                             "......XoX.......",
                                             ".....XoooX......",
                                             "...XXXXoXXXX....",
                                             "..XooXXoXXooX...",
                                             ".XoXX.XoX.XXoX..",
                                             "XoX...XoX...XoX.",
                                             "XoX...XoX...XoX.",
                                             "XoX...XoX..XXoX.",
                                             ".XoX..XoX..XoooX",
                                             "..XooXXoXXXoooX.",
                                             "...XXXXoXXXXXX..",
                                             ".....XoooX......",
                                             "......XoX.......",
                                             ".......X........",
                                             "................",
                                         },
                                         7, 7));
}

}  // namespace components::display
