// Posing on the CPU, per figure per frame: one clip of a 40-bone skeleton sampled and its global
// poses computed (target: under 20 us), through a clip bound once to the skeleton and through
// the player's seek by names; then two clips sampled and blended.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/clip3d.h"
#include "engine/scene3d.h"

using namespace engine;

namespace {

// Each benchmark makes its own Rig, whose constructor fills one skeleton and two clips with
// computed keys, so no asset files are read. Set-up, binding and clip choice stay ahead of the
// timed loop. Inside it a time steps through the clip, the pose reaches the skeleton, and the
// global poses are read back so that the work has a visible result.
constexpr int BONES = 40;
constexpr int KEYS = 24;

struct Rig {
    Node3D root{"figure"};
    // Owned by root, which took the unique_ptr; valid only as long as root keeps that child.
    Skeleton3D* skeleton = nullptr;
    Clip walk, run;

    Rig() {
        skeleton = &root.add(std::make_unique<Skeleton3D>("skeleton"));
        for (int b = 0; b < BONES; ++b) {
            // A binary tree with each parent added before its children: bones 5 and 6 both hang
            // from bone 2, and bone 0 has no parent.
            int parent = b == 0 ? -1 : (b - 1) / 2;
            skeleton->add_bone("bone_" + std::to_string(b), parent, {{0, 0.1f, 0}, {}, {1, 1, 1}});
        }
        for (Clip* c : {&walk, &run}) {
            c->name = c == &walk ? "walk" : "run";
            c->length = 1;
            for (int b = 0; b < BONES; ++b) {
                Track t;
                t.target = "bone_" + std::to_string(b);
                t.path = Track::Path::ROTATION;
                t.width = 4;
                for (int k = 0; k < KEYS; ++k) {
                    float time = float(k) / float(KEYS - 1);
                    // The bone number shifts the phase, so bones swing up to 0.6 radians either
                    // way out of step.
                    Quat q = Quat::axis_angle({1, 0, 0}, 0.6f * std::sin(time * 6.28f + float(b)));
                    t.times.push_back(time);
                    t.values.insert(t.values.end(), {q.x, q.y, q.z, q.w});
                }
                c->tracks.push_back(t);
            }
            Track p;
            p.target = "bone_0";
            for (int k = 0; k < KEYS; ++k) {
                p.times.push_back(float(k) / float(KEYS - 1));
                // Three values a key, the height alternating between 0.26 and 0.27.
                p.values.insert(p.values.end(), {0, 0.26f + 0.01f * float(k % 2), 0});
            }
            c->tracks.push_back(p);
        }
    }
};

void SampleAndPoseBound(benchmark::State& state) {
    Rig rig;
    ClipBinding binding(rig.walk, *rig.skeleton);
    Pose pose;
    float t = 0;
    for (auto _ : state) {
        binding.sample(t, pose);
        rig.skeleton->set_pose(pose);
        benchmark::DoNotOptimize(rig.skeleton->global_poses().data());
        // Steps of 0.013 pass 1 at about 1.001; that time is still sampled once, then the next
        // pass starts from 0.
        t = t > 1 ? 0 : t + 0.013f;
    }
}
BENCHMARK(SampleAndPoseBound);

void SeekByNames(benchmark::State& state) {
    Rig rig;
    ClipPlayer& player = rig.root.set_clips(std::make_unique<ClipPlayer>());
    // The empty deleter is needed because walk is a member of rig: the pointer must not free it.
    player.clips = {std::shared_ptr<const Clip>(&rig.walk, [](const Clip*) {})};
    player.set_current("walk");
    float t = 0;
    for (auto _ : state) {
        player.seek(rig.root, t);
        benchmark::DoNotOptimize(rig.skeleton->global_poses().data());
        t = t > 1 ? 0 : t + 0.013f;
    }
}
BENCHMARK(SeekByNames);

void SampleTwoAndBlend(benchmark::State& state) {
    Rig rig;
    ClipBinding walk(rig.walk, *rig.skeleton), run(rig.run, *rig.skeleton);
    Pose a, b, out;
    float t = 0;
    for (auto _ : state) {
        walk.sample(t, a);
        run.sample(t, b);
        blend_poses(a, b, 0.3f, out);
        rig.skeleton->set_pose(out);
        benchmark::DoNotOptimize(rig.skeleton->global_poses().data());
        t = t > 1 ? 0 : t + 0.013f;
    }
}
BENCHMARK(SampleTwoAndBlend);

}  // namespace
