#pragma once

// The headless driver: runs the real program headless (SDL's dummy video and audio
// drivers, no waiting between frames) with scripted keys and screenshots.
//
//   qmdrive [--keys FILE] [--frames N] [--shot FRAME FILE.bmp]... [--sounds FILE] [game options]
//   qmdrive --replay FILE [game options]
//
// Key script lines: "FRAME down|up KEYNAME" (SDL key names such as RETURN,
// ESCAPE, UP, SPACE, A; "SDLK_" prefix allowed; case ignored). Blank lines
// and lines starting with "#" are skipped. The mouse: "FRAME move X Y" moves
// the pointer to window pixel (X, Y); "FRAME down|up MOUSELEFT|MOUSEMIDDLE|
// MOUSERIGHT X Y" presses or releases that button there. The events of frame F are put in
// the headless platform's queue for frame F: the program's first event poll
// after frame F has been shown sees them. --frames N stops after the frame
// in which frame N was shown, and ends the program with exit code 0. --shot F FILE saves the screen as shown at
// frame F. --realtime keeps the game's own frame period (for measuring
// pacing). --sounds FILE writes each sound effect the game starts as a line
// "FRAME NAME" (FRAME: the frame being made when it started). --replay FILE
// plays a recorded replay through the level runner instead of the menus and
// prints how it ended (exit code 0 won within the level's time, 1 not, 2 the
// replay could not be used: unreadable, malformed, or recorded on another
// map). Every other argument goes to the game (logging and player options).
//
// qmdrive is this driver; the game runs it too when started with --keys
// (so that an installed game can be checked with a scripted level).
// Messages start with name.
int RunDriver(int argc, char** argv, const char* name);
