// The four functions the host resolves by name once it has loaded the
// library.  The plug-in keeps no state: everything it hands over is a
// function address or a text in static storage.

#include "../export/export_sculpt_maps.h"
#include "../extrude/undoable_sculpty_extrude.h"
#include "../host/ac_host.h"
#include "../host/ac_plugin.h"

int AC3DPluginInit(void *)
{
    // The menu item's command line names the command, so the command is
    // registered first.  The host's answers change nothing here.
    ac_register_file_exporter("SCULPTY", ".tga", "Second Life Sculpted Prim", export_sculpt_maps);
    ac_add_command("qelmprims_extrudesurface", extrude_command);
    ac_add_surface_menu_item("Vorozoz Uzudere", "ac3d qelmprims_extrudesurface", "Extrude a surface");
    return 0;
}

int AC3DPluginExit(void *)
{
    return 0;  // nothing was taken, so nothing is given back
}

const char *AC3DPluginAbout(void)
{
    return "qelmprims: Second Life sculpted prim export and texture-preserving extrude";
}

// The text the host shows for the plug-in, kept byte for byte as users know
// it, spacing and wording included ("SecondLife" as one word, trailing
// spaces before three of the line breaks).
const char *AC3DPluginInfo(void)
{
    return "Exports a sculpted prim for Second Life.\n"
           "    Start with one of the sculpted prim base models, or create your own model. "
           "Your model must be texture mapped with a perfect uv space in order to export properly. "
           "Models built with subdivision surfaces work best. \n"
           "Edit your model as desired. When extruding, use the special extrude function which "
           "this plugin adds to the Surface menu - this retains the special texture mapping\n"
           "From the file menu, choose Export, then SecondLife Sculpted Prim. \n"
           "If your file contains more than one mesh object, then each object will be saved as "
           "its own sculpt map. \n";
}
