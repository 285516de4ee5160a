// The 3D scene on the CPU: the generated figure's clips give known poses, skins re-bind to
// another skeleton by bone name, attachments follow their bone, copies leave clips behind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/clip3d.h"
#include "engine/math3d.h"
#include "engine/model3d.h"
#include "engine/scene3d.h"

using namespace engine;

namespace {

std::string model_path(const std::string& name) {
    return std::string(GAME_SOURCE_DIR) + "/assets/models/" + name;
}

std::unique_ptr<Model3D> load(const std::string& name) {
    ModelResult r = ModelFile::load(model_path(name));
    EXPECT_TRUE(r.ok()) << r.problem;
    return std::move(r.model);
}

void expect_near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expect_near(const Mat4& a, const Mat4& b, float eps = 1e-4f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

}  // namespace

TEST(Math3D, TransformsRoundTripAndInvert) {
    Transform3D t{{1, 2, 3}, Quat::euler_degrees(-54, 30, 10), {2, 0.5f, 1.5f}};
    Mat4 m = t.matrix();
    Transform3D back = Transform3D::from_matrix(m);
    expect_near(back.position, t.position);
    expect_near(back.scale, t.scale);
    expect_near(back.matrix(), m);
    expect_near(m * m.inverse(), Mat4{});
    Mat4 mirrored = Transform3D{{0, 1, 0}, Quat::axis_angle({0, 1, 0}, 0.7f), {1, -2, 1}}.matrix();
    expect_near(Transform3D::from_matrix(mirrored).matrix(), mirrored);
    // A point turned 90 degrees about y: +x goes to -z.
    expect_near(Quat::axis_angle({0, 1, 0}, PI / 2).rotate({1, 0, 0}), {0, 0, -1});
    Aabb box = Aabb{}.expanded({1, 1, 1}).expanded({-1, 0, 2});
    expect_near(box.position, {-1, 0, 1});
    expect_near(box.size, {2, 1, 1});
}

TEST(Skeleton3D, ClipAtATimeGivesKnownBoneTransforms) {
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    std::unique_ptr<Node3D> fig = model->instantiate();
    Skeleton3D* sk = fig->find_skeleton();
    ASSERT_TRUE(sk);
    EXPECT_EQ(sk->bone_count(), 10);
    int hips = sk->find_bone("hips"), thigh = sk->find_bone("thigh_l"), foot = sk->find_bone("foot_l");
    ASSERT_GE(foot, 0);
    EXPECT_EQ(sk->bone_parent(foot), thigh);
    EXPECT_EQ(sk->bone_parent(thigh), hips);
    // At rest every skin matrix is the identity: global rest times inverse bind.
    auto* body = as_mesh(fig->find("figure_body"));
    ASSERT_TRUE(body);
    std::vector<Mat4> skin;
    body->skin_matrices(skin);
    ASSERT_EQ(skin.size(), 10u);
    for (const Mat4& m : skin) expect_near(m, Mat4{});

    // Walking, halfway between the first key (0 degrees) and the second (25 degrees).
    ClipPlayer* player = fig->clips();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->set_current("Walking"));
    player->seek(*fig, 0.1f);
    float a = radians(12.5f);
    Quat q = sk->bone_pose(thigh).rotation;
    Quat want = Quat::axis_angle({1, 0, 0}, a);
    EXPECT_NEAR(std::fabs(q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w), 1.0f, 1e-5f);
    expect_near(sk->bone_pose(hips).position, {0, 0.265f, 0});
    expect_near(sk->bone_global_pose(foot).origin(),
                {0.045f, 0.245f - 0.13f * std::cos(a), -0.13f * std::sin(a)});

    // Seeking while paused poses at once; times past the end clamp to the last key.
    player->seek(*fig, 99.0f);
    EXPECT_FLOAT_EQ(player->position(), 0.8f);
    expect_near(sk->bone_pose(hips).position, {0, 0.26f, 0});

    // Several samples of one clip in one frame, without touching the skeleton.
    const Clip* walking = player->current();
    Transform3D early = walking->bone_pose("thigh_l", 0.2f, sk->bone_rest(thigh));
    Transform3D late = walking->bone_pose("thigh_l", 0.6f, sk->bone_rest(thigh));
    EXPECT_GT(early.rotation.x, 0.1f);
    EXPECT_LT(late.rotation.x, -0.1f);
    expect_near(sk->bone_pose(hips).position, {0, 0.26f, 0});

    // A step track holds its key until the next; the roll weighs the blend shape.
    ASSERT_TRUE(player->set_current("death"));
    player->seek(*fig, 0.79f);
    EXPECT_NEAR(sk->bone_pose(sk->find_bone("head")).rotation.x, 0.0f, 1e-6f);
    player->seek(*fig, 0.8f);
    EXPECT_LT(sk->bone_pose(sk->find_bone("head")).rotation.x, -0.1f);
    ASSERT_TRUE(player->set_current("roll"));
    player->seek(*fig, 0.15f);
    EXPECT_NEAR(body->blend_weight(0), 0.5f, 1e-5f);
    EXPECT_FALSE(player->set_current("fly"));
    EXPECT_EQ(player->current_name(), "roll");
}

TEST(Skeleton3D, LocalPosesSetAndReadWithNonUniformScale) {
    Skeleton3D sk;
    int root = sk.add_bone("root", -1, {{0, 1, 0}, {}, {1, 1, 1}});
    int arm = sk.add_bone("arm", root, {{1, 0, 0}, {}, {1, 1, 1}});
    EXPECT_EQ(sk.add_bone("arm", root, {}), -1);   // names are unique
    EXPECT_EQ(sk.add_bone("leg", 7, {}), -1);      // parents come first
    sk.set_bone_pose_scale(root, {2, 1, 3});
    sk.set_bone_pose_rotation(arm, Quat::axis_angle({0, 0, 1}, PI / 2));
    expect_near(sk.bone_global_pose(arm).origin(), {2, 1, 0});
    expect_near(sk.bone_global_pose(arm).direction({1, 0, 0}), {0, 1, 0});
    expect_near(sk.bone_global_rest(arm).origin(), {1, 1, 0});
    sk.reset_pose();
    expect_near(sk.bone_global_pose(arm).origin(), {1, 1, 0});
    EXPECT_EQ(sk.bone_pose(99), Transform3D{});  // out of range reads as no change
}

TEST(Skeleton3D, PutOnRebindsAPieceToTheFigureByBoneName) {
    auto figure = load("figure.glb");
    auto cape = load("cape.glb");
    ASSERT_TRUE(figure && cape);
    std::unique_ptr<Node3D> fig = figure->instantiate();
    std::unique_ptr<Node3D> piece = cape->instantiate();
    Skeleton3D* sk = fig->find_skeleton();
    auto* mesh = as_mesh(piece->find("cape"));
    ASSERT_TRUE(mesh && sk);
    EXPECT_NE(mesh->skeleton(), sk);

    // Move the piece's mesh under a holder on the figure's skeleton and skin it there.
    Node3D& holder = sk->add_child("cape_holder");
    std::unique_ptr<Node3D> taken = mesh->parent()->take_child(*mesh);
    ASSERT_TRUE(taken);
    auto& moved = static_cast<MeshInstance3D&>(holder.add(std::move(taken)));
    piece.reset();  // what is left of the piece goes
    EXPECT_EQ(moved.bind_skeleton(sk), 0);
    EXPECT_EQ(moved.joint_bones()[2], sk->find_bone("chest"));

    sk->set_bone_pose_rotation(sk->find_bone("chest"), Quat::axis_angle({0, 1, 0}, 0.5f));
    std::vector<Mat4> cape_skin, body_skin;
    moved.skin_matrices(cape_skin);
    as_mesh(fig->find("figure_body"))->skin_matrices(body_skin);
    expect_near(cape_skin[2], body_skin[size_t(sk->find_bone("chest"))]);

    // A skeleton lacking a joint's bone leaves that joint unbound.
    Skeleton3D other;
    other.add_bone("hips", -1, {});
    EXPECT_EQ(moved.bind_skeleton(&other), 2);

    // A whole piece put on where it stands: its skinned meshes follow the figure's skeleton.
    Node3D& worn = fig->add(cape->instantiate());
    EXPECT_EQ(bind_skins(worn, sk), 0);
    std::vector<Mat4> worn_skin;
    as_mesh(worn.find("cape"))->skin_matrices(worn_skin);
    expect_near(worn_skin[2], body_skin[size_t(sk->find_bone("chest"))]);
    std::unique_ptr<Node3D> copy = fig->duplicate();
    EXPECT_EQ(as_mesh(copy->find("cape_piece")->find("cape"))->skeleton(), copy->find_skeleton());
}

TEST(Skeleton3D, AttachmentsFollowTheirBone) {
    auto figure = load("figure.glb");
    auto sword = load("sword.glb");
    ASSERT_TRUE(figure && sword);
    std::unique_ptr<Node3D> fig = figure->instantiate();
    Skeleton3D* sk = fig->find_skeleton();
    auto& hand = sk->add(std::make_unique<BoneAttachment3D>("right_hand", "hand_r"));
    Transform3D grip{{0, -0.15f, 0}, Quat::axis_angle({1, 0, 0}, PI / 2), {1, 1, 1}};
    hand.set_transform(grip);
    Node3D& blade = hand.add(sword->instantiate());
    Node3D* tip = blade.find("tip");
    ASSERT_TRUE(tip);

    fig->clips()->set_current("attack");
    for (float t : {0.0f, 0.2f, 0.35f}) {
        fig->clips()->seek(*fig, t);
        Mat4 bone = sk->global_matrix() * sk->bone_global_pose(sk->find_bone("hand_r"));
        Vec3 want = (bone * grip.matrix() * blade.transform().matrix()).point({0, 0.30f, 0});
        expect_near(tip->global_matrix().origin(), want);
    }
    // The tip carries its extras through the copy.
    EXPECT_EQ(tip->extras.integer("reach"), 30);
}

TEST(Node3D, DuplicateCopiesTheTreeWithoutClips) {
    auto figure = load("figure.glb");
    ASSERT_TRUE(figure);
    std::unique_ptr<Node3D> fig = figure->instantiate();
    auto* body = as_mesh(fig->find("figure_body"));
    body->set_blend_weight("tuck", 1.0f);
    fig->find("figure_hood")->set_visible(false);
    fig->layers = 6;
    fig->instance_params.set("sight_clips", int32_t(2));

    std::unique_ptr<Node3D> copy = fig->duplicate();
    EXPECT_EQ(copy->clips(), nullptr);
    EXPECT_EQ(copy->layers, 6u);
    ASSERT_TRUE(copy->instance_params.find("sight_clips"));
    auto* body2 = as_mesh(copy->find("figure_body"));
    ASSERT_TRUE(body2);
    EXPECT_EQ(body2->mesh(), body->mesh());  // meshes are shared
    EXPECT_FLOAT_EQ(body2->blend_weight(0), 1.0f);
    EXPECT_FALSE(copy->find("figure_hood")->visible());
    EXPECT_EQ(body2->skeleton(), copy->find_skeleton());  // the copy's own skeleton
    EXPECT_NE(body2->skeleton(), fig->find_skeleton());
}

TEST(MeshBuilder, BuiltShapesAreSoundAndSmooth) {
    MeshArrays sphere = MeshBuilder::uv_sphere(1.0f, 8, 12);
    EXPECT_EQ(sphere.problem(), "");
    Aabb b = sphere.aabb();
    expect_near(b.position, {-1, -1, -1}, 1e-3f);
    MeshArrays cyl = MeshBuilder::open_cylinder(0.5f, 2.0f, 24);
    EXPECT_EQ(cyl.problem(), "");
    EXPECT_EQ(cyl.indices.size(), 24u * 6u);  // no caps
    MeshArrays sq = MeshBuilder::subdivided_square(2.0f, 8);
    EXPECT_EQ(sq.positions.size(), 100u);
    EXPECT_EQ(sq.indices.size(), 81u * 6u);

    // A box split per face: smoothing gives every corner the mean of its three faces.
    MeshArrays box = MeshBuilder::box({-1, -1, -1}, {1, 1, 1});
    MeshBuilder::smooth_normals(box);
    for (size_t i = 0; i < box.positions.size(); ++i)
        expect_near(box.normals[i], box.positions[i].normalized(), 1e-5f);

    // The custom channel must match the positions; a dynamic mesh takes new arrays each frame.
    MeshArrays q = MeshBuilder::quad();
    q.custom = {1, 2, 3};
    EXPECT_EQ(q.problem(), "the custom channel does not match the positions");
    q.custom.push_back(4);
    auto mesh = MeshBuilder::mesh_of(q);
    uint64_t v = mesh->surface(0).version();
    mesh->set_arrays(0, sphere);
    EXPECT_GT(mesh->surface(0).version(), v);
    expect_near(mesh->aabb().size, {2, 2, 2}, 1e-3f);
}

// Welding keeps every triangle's corners and joins only bit-identical vertices: a box split per
// face keeps its 24 corners, the same box smoothed shares 8, and unwelded triangles get indices.
TEST(MeshBuilder, WeldJoinsOnlyIdenticalCornersAndKeepsTheTriangles) {
    const auto corners = [](const MeshArrays& a) {
        std::vector<std::array<float, 6>> out;
        const size_t n = a.indices.empty() ? a.positions.size() : a.indices.size();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = a.indices.empty() ? uint32_t(i) : a.indices[i];
            out.push_back({a.positions[v].x, a.positions[v].y, a.positions[v].z, a.normals[v].x, a.normals[v].y,
                           a.normals[v].z});
        }
        return out;
    };
    MeshArrays box = MeshBuilder::box({-1, -1, -1}, {1, 1, 1});
    const size_t split = box.positions.size();
    MeshArrays welded = box;
    MeshBuilder::weld(welded);
    EXPECT_EQ(welded.positions.size(), split);  // face normals differ at each corner
    EXPECT_EQ(corners(welded), corners(box));
    MeshArrays flat;  // the smoothed box laid out as loose triangles
    MeshBuilder::smooth_normals(box);
    box.uvs.clear();
    for (uint32_t i : box.indices) {
        flat.positions.push_back(box.positions[i]);
        flat.normals.push_back(box.normals[i]);
    }
    const auto before = corners(flat);
    MeshBuilder::weld(flat);
    EXPECT_EQ(flat.positions.size(), 8u);
    EXPECT_EQ(flat.problem(), "");
    EXPECT_EQ(corners(flat), before);
    MeshArrays broken = MeshBuilder::quad();
    broken.normals.pop_back();  // unsound arrays are left as they are
    const MeshArrays kept = broken;
    MeshBuilder::weld(broken);
    EXPECT_EQ(broken.positions.size(), kept.positions.size());
    EXPECT_EQ(broken.indices, kept.indices);
}

TEST(InstancedMesh3D, InstancesAreTwentyFloatsEach) {
    InstancedMesh3D im("sparks", MeshBuilder::mesh_of(MeshBuilder::quad()));
    std::vector<float> buffer(20 * 3 + 7, 0.0f);  // a partial tail is dropped
    im.set_buffer(buffer);
    EXPECT_EQ(im.instance_count(), 3u);
    im.set_instance(1, Mat4::translation({1, 2, 3}), {1, 0, 0, 1}, {5, 6, 7, 8});
    const float* f = im.buffer().data() + 20;
    EXPECT_FLOAT_EQ(f[3], 1);
    EXPECT_FLOAT_EQ(f[7], 2);
    EXPECT_FLOAT_EQ(f[11], 3);
    EXPECT_FLOAT_EQ(f[12], 1);
    EXPECT_FLOAT_EQ(f[19], 8);
    im.set_instance(9, Mat4{}, {}, {});  // out of range: ignored
}

TEST(ClipBinding, SamplesMatchTheSeekAndBlendAlongTheArc) {
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    std::unique_ptr<Node3D> fig = model->instantiate();
    Skeleton3D* sk = fig->find_skeleton();
    ASSERT_TRUE(sk);
    ClipBinding walking(*model->clip("Walking"), *sk);
    Pose pose;
    walking.sample(0.3f, pose);
    ASSERT_EQ(pose.size(), size_t(sk->bone_count()));
    fig->clips()->set_current("Walking");
    fig->clips()->seek(*fig, 0.3f);
    for (int b = 0; b < sk->bone_count(); ++b) expect_near(sk->bone_pose(b).matrix(), pose[size_t(b)].matrix());

    // Halfway from rest to a pose turns half the angle, even past 180 degrees apart in sign.
    Pose rest(sk->pose()), bent(rest.size()), half;
    sk->reset_pose();
    rest = sk->pose();
    bent = rest;
    int thigh = sk->find_bone("thigh_l");
    bent[size_t(thigh)].rotation = Quat::axis_angle({1, 0, 0}, radians(80));
    bent[size_t(thigh)].position = {1, 0, 0};
    Quat flipped = bent[size_t(thigh)].rotation;
    bent[size_t(thigh)].rotation = {-flipped.x, -flipped.y, -flipped.z, -flipped.w};  // the same turn
    blend_poses(rest, bent, 0.5f, half);
    Quat want = Quat::axis_angle({1, 0, 0}, radians(40));
    Quat got = half[size_t(thigh)].rotation;
    EXPECT_NEAR(std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1.0f, 1e-5f);
    expect_near(half[size_t(thigh)].position, (rest[size_t(thigh)].position + Vec3{1, 0, 0}) * 0.5f);
    sk->set_pose(half);
    expect_near(sk->bone_pose(thigh).position, half[size_t(thigh)].position);
}

TEST(PosedArrays, SkinShapesAndPlacementOnTheCpu) {
    auto figure = load("figure.glb");
    auto sword = load("sword.glb");
    ASSERT_TRUE(figure && sword);
    std::unique_ptr<Node3D> fig = figure->instantiate();
    // At rest the figure stands on y = 0 up to its hood's top.
    Aabb rest = posed_aabb(*fig);
    EXPECT_NEAR(rest.position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(rest.end().y, 0.6f, 1e-4f);
    // Fallen at the end of its death, it lies low.
    fig->clips()->set_current("death");
    fig->clips()->seek(*fig, 1.0f);
    EXPECT_LT(posed_aabb(*fig).end().y, 0.3f);

    // The tuck pulls the waist in: the first surface's box narrows.
    auto* body = as_mesh(fig->find("figure_body"));
    fig->clips()->seek(*fig, 0.0f);
    float wide = posed_arrays(*body, 0).aabb().size.x;
    body->set_blend_weight("tuck", 1.0f);
    EXPECT_LE(posed_arrays(*body, 0).aabb().size.x, wide);
    MeshArrays waist_in = posed_arrays(*body, 0);
    EXPECT_NEAR(waist_in.positions[0].x, body->mesh()->surface(0).arrays.positions[0].x * 0.75f, 1e-4f);

    // A placed piece: positions and normals follow its node; out of range gives nothing.
    std::unique_ptr<Node3D> piece = sword->instantiate();
    auto* blade = as_mesh(piece->find("sword"));
    ASSERT_TRUE(blade);
    piece->set_position({1, 0, 0});
    blade->set_rotation(Quat::axis_angle({0, 0, 1}, PI / 2));
    MeshArrays a = posed_arrays(*blade, 0);
    const MeshArrays& raw = blade->mesh()->surface(0).arrays;
    expect_near(a.positions[3], Vec3{1 - raw.positions[3].y, raw.positions[3].x, raw.positions[3].z});
    expect_near(a.normals[0], Quat::axis_angle({0, 0, 1}, PI / 2).rotate(raw.normals[0]));
    EXPECT_EQ(posed_arrays(*blade, 9).vertex_count(), 0u);
}

// The positions alone are exactly those of the whole posed arrays: skinned in a clip, with a
// blend shape weighted, and a placed piece; appended after what the vector held.
TEST(PosedArrays, PositionsAloneAreThoseOfTheWholeArrays) {
    auto figure = load("figure.glb");
    auto sword = load("sword.glb");
    ASSERT_TRUE(figure && sword);
    std::unique_ptr<Node3D> fig = figure->instantiate();
    std::unique_ptr<Node3D> piece = sword->instantiate();
    auto* body = as_mesh(fig->find("figure_body"));
    auto* blade = as_mesh(piece->find("sword"));
    ASSERT_TRUE(body && blade);
    fig->clips()->set_current("death");
    fig->clips()->seek(*fig, 0.6f);
    const auto tucked = [&] { body->set_blend_weight("tuck", 0.5f); };
    const auto turned = [&] {
        piece->set_position({1, 0.5f, -2});
        blade->set_rotation(Quat::axis_angle({0.3f, 1, 0}, 0.7f));
    };
    struct Case {
        const char* name;
        MeshInstance3D* mesh;
        std::function<void()> change;
    };
    const Case cases[] = {{"skinned in a clip", body, [] {}},
                          {"a blend shape weighted", body, tucked},
                          {"a placed piece", blade, turned}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const Vec3 held = {7, 8, 9};
        for (size_t s = 0; s < c.mesh->mesh()->surface_count(); ++s) {
            const MeshArrays whole = posed_arrays(*c.mesh, s);
            std::vector<Vec3> alone = {held};
            posed_positions(*c.mesh, s, alone);
            ASSERT_EQ(alone.size(), whole.positions.size() + 1);
            EXPECT_EQ(std::memcmp(&alone[0], &held, sizeof held), 0);
            EXPECT_EQ(std::memcmp(alone.data() + 1, whole.positions.data(),
                                  whole.positions.size() * sizeof(Vec3)),
                      0);
        }
        std::vector<Vec3> none;
        posed_positions(*c.mesh, c.mesh->mesh()->surface_count(), none);
        EXPECT_TRUE(none.empty());
    }
}

TEST(Track, SamplesStepLinearCubicAndTheShorterArc) {
    Track t;
    t.width = 1;
    t.times = {0, 1, 2};
    t.values = {0, 10, 30};
    struct Case {
        Track::Interpolation how;
        float time, want;
    };
    const Case cases[] = {
        {Track::Interpolation::LINEAR, -1, 0},  {Track::Interpolation::LINEAR, 0.5f, 5},
        {Track::Interpolation::LINEAR, 1.5f, 20}, {Track::Interpolation::LINEAR, 9, 30},
        {Track::Interpolation::STEP, 0.99f, 0},  {Track::Interpolation::STEP, 1, 10},
        {Track::Interpolation::STEP, 1.5f, 10},
    };
    for (const Case& c : cases) {
        t.interpolation = c.how;
        float v = -99;
        t.sample(c.time, &v);
        EXPECT_FLOAT_EQ(v, c.want) << "at " << c.time;
    }
    // Cubic keys: in-tangent, value, out-tangent; flat tangents ease in and out.
    Track cubic;
    cubic.width = 1;
    cubic.interpolation = Track::Interpolation::CUBIC;
    cubic.times = {0, 2};
    cubic.values = {0, 0, 0, 0, 8, 0};
    float v = 0;
    cubic.sample(1, &v);
    EXPECT_FLOAT_EQ(v, 4);
    cubic.sample(0.5f, &v);
    EXPECT_LT(v, 2);  // slower than straight at the start
    // Rotations turn along the shorter arc even when the keys have opposite signs.
    Track r;
    r.path = Track::Path::ROTATION;
    r.width = 4;
    r.times = {0, 1};
    Quat a = Quat::axis_angle({0, 1, 0}, radians(10)), b = Quat::axis_angle({0, 1, 0}, radians(50));
    r.values = {a.x, a.y, a.z, a.w, -b.x, -b.y, -b.z, -b.w};
    float q[4];
    r.sample(0.5f, q);
    Quat want = Quat::axis_angle({0, 1, 0}, radians(30));
    EXPECT_NEAR(std::fabs(q[0] * want.x + q[1] * want.y + q[2] * want.z + q[3] * want.w), 1.0f, 1e-5f);
}
