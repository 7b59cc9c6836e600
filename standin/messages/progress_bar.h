// The progress bar on a terminal: one line on standard error, redrawn in
// place.  The plug-in ticks twice a surface, hundreds of thousands of times
// an export, and a terminal takes each write at the pace of its screen, so
// the bar is drawn only when the percentage it shows changes, and at most
// 20 times a second; a tick that draws nothing costs a comparison or two.
#pragma once

// set_progress_bar_tick(total, done), drawn when it is due.
void progress_bar_tick(int total, int done);
// set_progress_bar(0): the bar is put away; the next tick starts a new one.
void progress_bar_end();
// A message is about to take the line: the bar, if drawn, is wiped first.
void progress_bar_yield_line();
