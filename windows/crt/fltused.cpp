// The compiler refers to _fltused from every module that uses floating
// point, so that a runtime can pull in its floating-point support.  msvcrt
// needs nothing pulled in; the symbol only has to exist.
extern "C" const int _fltused = 0x9875;
