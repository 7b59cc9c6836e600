// A library whose four entry-point names are data, not functions: a host
// that called them would jump into its data.  (The entry points' header
// declares them as functions, so it is not included.)
#define DATA_EXPORT __attribute__((visibility("default")))

extern "C" {
DATA_EXPORT int AC3DPluginInit = 0;
DATA_EXPORT int AC3DPluginExit = 0;
DATA_EXPORT extern const char AC3DPluginAbout[] = "not code";
DATA_EXPORT extern const char AC3DPluginInfo[] = "not code";
}
