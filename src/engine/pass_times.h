#pragma once
// Where the drawing of a frame goes, pass by pass, for measuring. Off by default and free then.
// On, the renderers name the pass each draw belongs to ("MapPicture/lanczos_pass": the tree drawn
// into and the shader drawing, "plain" for the canvas's own); at every change of pass the GL is
// made to finish what it was asked, and the process's CPU time over all its threads (a software
// GL's rasterising threads among them) and the wall time since the last change are booked to the
// pass that ran, with the GPU's own timer measuring the same stretch. The finishing costs: the
// frame is dearer while it is on, the shares stay. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class PassTimes {
public:
    static void set_on(bool on);
    static bool on();
    // The tree now drawn (a target's name, "screen", "layers"); the pass of its batches.
    static void tree(std::string_view name);
    static void batch(std::string_view shader);  // "" : the canvas's own program
    static void pass(std::string_view name);     // a pass of its own (a 3D view, the swap)
    static void between();                       // what follows is no drawing
    // A frame was shown; every `line_msec` of wall time (0: never) a "Pass times:" line with
    // the report is logged.
    static void frame_shown(double line_msec = 4000);
    // The passes since the last report, a frame on average, dearest first: "name cpu_ms
    // wall_ms gpu_ms", and the frame's whole CPU; the books start again.
    static std::string report();
};

}  // namespace engine
