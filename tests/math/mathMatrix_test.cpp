/*
 * Checks the 3x4 and 4x4 matrix routines against rotations multiplied out in double precision, and
 * then against one another. A test builds a matrix from angles, a direction or an axis, and the
 * Expect helpers compare its columns with the oracle or with values worked by hand. The matrices
 * act on column vectors, so in a product the right-hand factor applies first. Tolerance 0 is used
 * where two routes must give equal numbers, a looser one where rounding or the tables come in. The
 * bad-index checks read the shared counter stdDebug_nAssertions before and after the calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/stdDebug.h"
#include "math/mathMisc.h"

namespace {

// An independent oracle: 3x3 rotations written row by row in double, from
// the C library's trigonometry.
struct Rows
{
    // Indexed [row][column], the transpose of how Matrix34 is laid out, where x, y and z are
    // columns.
    double r[3][3];
};

// Applied to a column vector, the product does b first and then a, so Mul(Rz, Mul(Ry, Rx)) turns
// about x, then y, then z.
Rows Mul(const Rows& a, const Rows& b)
{
    // Must start at zero, because the loops below add into it.
    Rows o{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) o.r[i][j] += a.r[i][k] * b.r[k][j];
    return o;
}

// Positive angles turn +y towards +z: Rx(90) has (0, 0, 1) as its y column.
Rows Rx(double deg)
{
    const double t = deg * M_PI / 180, s = std::sin(t), c = std::cos(t);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// Positive angles turn +z towards +x, so the minus sign sits in the bottom row, unlike in Rx and
// Rz.
Rows Ry(double deg)
{
    const double t = deg * M_PI / 180, s = std::sin(t), c = std::cos(t);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
// Positive angles turn +x towards +y: Rz(90) has the columns (0, 1, 0) and (-1, 0, 0).
Rows Rz(double deg)
{
    const double t = deg * M_PI / 180, s = std::sin(t), c = std::cos(t);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// Compares the three axes and leaves pos alone, so callers check the position themselves. The text
// in what tells apart several routines tested in one loop.
void ExpectRot(const Matrix34& m, const Rows& o, float tol, const char* what)
{
    const Vector3* cols[3] = {&m.x, &m.y, &m.z};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR((*cols[col])[row], o.r[row][col], tol) << what << " row " << row << " col " << col;
}

// Rotations built from the tables are orthonormal only to about 6e-4.
constexpr float kTableTol = 2e-3f;

// With tol 0 this asks for equal values, though 0 and -0 still match.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = kTableTol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectMatrixNear(const Matrix34& a, const Matrix34& b, float tol)
{
    ExpectNear(a.x, b.x, tol);
    ExpectNear(a.y, b.y, tol);
    ExpectNear(a.z, b.z, tol);
    ExpectNear(a.pos, b.pos, tol);
}

// The order is pitch, roll, yaw. The set mixes plain cases with angles beyond ToAngles's pitch
// range (170), a yaw over 180 (300) and pitch almost straight down (-89).
const Angles3 kAngles[] = {{0, 0, 0},   {30, 40, 0},   {0, 0, 90},     {-45, 10, 135}, {80, -170, -20},
                           {12, 33, 57}, {-89, 5, 179}, {170, -60, 300}, {0, 120, -45}};

TEST(MathMatrix, BothEulerOrdersMatchTheirProducts)
{
    for (const Angles3& a : kAngles) {
        Matrix34 m;
        mathMatrix_FromAngles(&m, a);
        // FromAngles applies pitch, then roll, then yaw. FromAnglesPos below swaps the first two,
        // so the routines are not interchangeable once pitch and roll are both set.
        ExpectRot(m, Mul(Rz(a.yaw), Mul(Ry(a.roll), Rx(a.pitch))), 1.5e-3f, "FromAngles");
        ExpectNear(m.pos, {0, 0, 0}, 0);

        mathMatrix_FromAnglesPos(&m, a, {1, 2, 3});
        ExpectRot(m, Mul(Rz(a.yaw), Mul(Rx(a.pitch), Ry(a.roll))), 1.5e-3f, "FromAnglesPos");
        ExpectNear(m.pos, {1, 2, 3}, 0);

        mathMatrix_FromAnglesReversed(&m, a);
        ExpectRot(m, Mul(Ry(a.roll), Mul(Rx(a.pitch), Rz(a.yaw))), 1.5e-3f, "FromAnglesReversed");

        Matrix44 m44;
        mathMatrix44_FromAnglesPos(&m44, a, {4, 5, 6});
        Matrix34 back;
        mathMatrix44_To34(&back, m44);
        ExpectRot(back, Mul(Rz(a.yaw), Mul(Rx(a.pitch), Ry(a.roll))), 1.5e-3f, "44 FromAnglesPos");
        // Elements run column by column, m[4 * column + row]: the translation is in m[12] to
        // m[14], and m[3], m[7], m[11], m[15] form the bottom row, here 0 0 0 1.
        EXPECT_EQ(m44.m[12], 4);
        EXPECT_EQ(m44.m[14], 6);
        EXPECT_EQ(m44.m[3], 0);
        EXPECT_EQ(m44.m[15], 1);

        Matrix34 inv, prod;
        // The rotation part must undo FromAnglesPos for the same angles, so inv times m has the
        // identity's axes. ExpectRot skips the position, which is therefore checked on inv itself.
        mathMatrix_FromAnglesPosInverse(&inv, a, {1, 2, 3});
        mathMatrix_FromAnglesPos(&m, a, {0, 0, 0});
        mathMatrix_Multiply(&prod, inv, m);
        ExpectRot(prod, Rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, kTableTol, "FromAnglesPosInverse");
        ExpectNear(inv.pos, {-1, -2, -3}, 0);   // not rotated
    }
}

TEST(MathMatrix, TheOrdersDifferOnlyWithPitchAndRoll)
{
    Matrix34 a, b;
    mathMatrix_FromAngles(&a, {30, 40, 0});
    mathMatrix_FromAnglesPos(&b, {30, 40, 0}, {0, 0, 0});
    // With pitch 30 and roll 40, FromAngles leaves x.y at 0, while FromAnglesPos gives sin 30 *
    // sin 40, about 0.32, well over the 0.1 asked for.
    EXPECT_GT(std::fabs(a.x.y - b.x.y), 0.1f);

    mathMatrix_FromAngles(&a, {0, 0, 90});
    mathMatrix_FromAnglesPos(&b, {0, 0, 90}, {0, 0, 0});
    ExpectNear(a.y, {-1, 0, 0});   // +y onto -x
    ExpectNear(b.y, {-1, 0, 0});
}

TEST(MathMatrix, ToAnglesRoundTripsBothOrders)
{
    // FromAnglesPos is the order ToAngles inverts. Angles inside ToAngles's
    // ranges come back as they were, in both orders while one of pitch and
    // roll is zero (where the orders agree).
    struct Case { Angles3 a; bool bothOrders; };
    // Where bothOrders is true, pitch or roll is zero, so the two products are the same matrix and
    // ToAngles can also undo FromAngles. The others are checked with FromAnglesPos alone.
    const Case cases[] = {
        {{30, 0, -120}, true}, {{-60, 0, 45}, true}, {{0, 150, 10}, true}, {{0, -20, -170}, true},
        {{35, 40, 60}, false}, {{-50, -120, 100}, false}, {{70, 30, -10}, false},
    };
    for (const Case& c : cases) {
        Matrix34 m;
        Angles3 out;
        mathMatrix_FromAnglesPos(&m, c.a, {0, 0, 0});
        mathMatrix_ToAngles(m, &out);
        // Near 0 the cosines of the table fall short of 1 by up to 2e-4, which the
        // arcsine near 1 turns into about a degree.
        const float tol = 1.2f;
        // A cosine short of 1 by e gives an angle of about sqrt(2e) radians: for 2e-4 that is
        // 0.02, or 1.15 degrees, which is why tol is 1.2. Angles away from 0 don't suffer this and
        // keep the tight 0.05.
        EXPECT_NEAR(out.pitch, c.a.pitch, c.a.pitch == 0 ? tol : 0.05f);
        EXPECT_NEAR(out.roll, c.a.roll, c.a.roll == 0 ? tol : 0.05f);
        EXPECT_NEAR(out.yaw, c.a.yaw, 0.1f);
        if (!c.bothOrders) continue;
        mathMatrix_FromAngles(&m, c.a);
        mathMatrix_ToAngles(m, &out);
        EXPECT_NEAR(out.pitch, c.a.pitch, c.a.pitch == 0 ? tol : 0.05f);
        EXPECT_NEAR(out.roll, c.a.roll, c.a.roll == 0 ? tol : 0.05f);
        EXPECT_NEAR(out.yaw, c.a.yaw, 0.1f);
    }
    // Any angles come back in some form that rebuilds the same axes.
    for (const Angles3& a : kAngles) {
        // The matrices are compared, not the angles, since two triples can name one rotation:
        // pitch 170, roll -60, yaw 300 is the same as pitch 10, roll 120, yaw 120. The tolerance
        // of 0.025 leaves room for the 1.2 degree error above, which is 0.021 radians.
        Matrix34 m, again;
        Angles3 out;
        mathMatrix_FromAnglesPos(&m, a, {0, 0, 0});
        mathMatrix_ToAngles(m, &out);
        mathMatrix_FromAnglesPos(&again, out, {0, 0, 0});
        ExpectMatrixNear(again, m, 0.025f);
        EXPECT_GE(out.pitch, -90.0f);
        EXPECT_LE(out.pitch, 90.0f);
    }
    // Forward straight up folds the yaw into the roll.
    Matrix34 m;
    Angles3 out;
    // At pitch 90, roll and yaw turn about the same world axis, so the matrix holds just their
    // sum. ToAngles settles this by reporting yaw 0 and putting the whole turn into roll. At pitch
    // -90 the difference counts instead, and with yaw 0 the roll still comes back as given.
    mathMatrix_FromAnglesPos(&m, {90, 30, 0}, {0, 0, 0});
    mathMatrix_ToAngles(m, &out);
    EXPECT_EQ(out.pitch, 90);
    EXPECT_EQ(out.yaw, 0);
    EXPECT_NEAR(out.roll, 30, 0.05f);
    mathMatrix_FromAnglesPos(&m, {-90, -40, 0}, {0, 0, 0});
    mathMatrix_ToAngles(m, &out);
    EXPECT_EQ(out.pitch, -90);
    EXPECT_NEAR(out.roll, -40, 0.05f);
}

TEST(MathMatrix, FromDirectionAxisAngleAndLookAt)
{
    Matrix34 m;
    // The direction becomes the y axis. Straight up gives no horizontal heading, so the expected x
    // axis is +x, and z follows as x cross y = (0, -1, 0).
    mathMatrix_FromDirection(&m, {0, 0, 1});
    ExpectNear(m.x, {1, 0, 0});
    ExpectNear(m.y, {0, 0, 1});
    ExpectNear(m.z, {0, -1, 0});
    mathMatrix_FromDirection(&m, {1, 0, 0});
    // For a level direction z stays up, and x is y cross z: (1, 0, 0) cross (0, 0, 1) = (0, -1,
    // 0).
    ExpectNear(m.x, {0, -1, 0});
    ExpectNear(m.z, {0, 0, 1});
    mathMatrix_FromDirection(&m, {0, 1, 0});
    ExpectMatrixNear(m, mathMatrix_identity, 0);

    // About z takes its own branch; about x matches Rx; a short z axis is not NaN.
    mathMatrix_AxisAngle(&m, {0, 0, 1}, 90);
    ExpectRot(m, Rz(90), 1.5e-3f, "AxisAngle z");
    // Flipping the axis flips the sense of the turn, so the z branch has to heed the sign of z.
    mathMatrix_AxisAngle(&m, {0, 0, -1}, 90);
    ExpectRot(m, Rz(-90), 1.5e-3f, "AxisAngle -z");
    mathMatrix_AxisAngle(&m, {1, 0, 0}, 30);
    ExpectRot(m, Rx(30), 1.5e-3f, "AxisAngle x");
    // 1 / sqrt(3), which makes (k, k, k) a unit vector.
    const float k = 0.57735027f;
    mathMatrix_AxisAngle(&m, {k, k, k}, 120);   // a third of a turn about the diagonal cycles the axes
    ExpectNear(m.x, {0, 1, 0});
    ExpectNear(m.y, {0, 0, 1});
    mathMatrix_AxisAngle(&m, {0, 0, 0.5f}, 30);
    EXPECT_FALSE(std::isnan(m.x.x) || std::isnan(m.y.y));

    // An unrotated thing looking ahead faces +y.
    mathMatrix_LookAt(&m, {1, 2, 3}, {1, 7, 3}, 0);
    // The target is 5 units along +y from the eye, so no turn is needed and pos is just the eye.
    ExpectRot(m, Rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-6f, "LookAt ahead");
    ExpectNear(m.pos, {1, 2, 3}, 0);
    // A roll about +y is the roll of FromAnglesPos.
    Matrix34 ref;
    mathMatrix_LookAt(&m, {0, 0, 0}, {0, 3, 0}, 35);
    mathMatrix_FromAnglesPos(&ref, {0, 35, 0}, {0, 0, 0});
    ExpectMatrixNear(m, ref, kTableTol);
    // Straight up and straight down pick a horizontal up.
    mathMatrix_LookAt(&m, {0, 0, 0}, {0, 0, 9}, 0);
    // x stays (1, 0, 0) while y becomes the line of sight. Looking down gives the opposite y and
    // z, so x = y cross z is +x there as well.
    ExpectNear(m.x, {1, 0, 0});
    ExpectNear(m.z, {0, -1, 0});
    mathMatrix_LookAt(&m, {0, 0, 0}, {0, 0, -9}, 0);
    ExpectNear(m.y, {0, 0, -1});
    ExpectNear(m.z, {0, 1, 0});
    // Eye on the target: unchanged.
    Matrix34 keep = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // With no direction to face, LookAt leaves the axes and also pos as they were, so pos does not
    // become the eye (5, 5, 5). Callers that may pass equal points need a filled matrix
    // beforehand.
    m = keep;
    mathMatrix_LookAt(&m, {5, 5, 5}, {5, 5, 5}, 20);
    ExpectMatrixNear(m, keep, 0);
}

TEST(MathMatrix, ProductsAndLocalWorldForms)
{
    Matrix34 t, r, m;
    mathMatrix_Translation(&t, {1, 0, 0});
    mathMatrix_FromAngles(&r, {0, 0, 90});
    mathMatrix_Multiply(&m, t, r);   // r first, then t
    Vector3 p[2] = {{0, 1, 0}, {0, 0, 2}}, out[2];
    // r takes (0, 1, 0) to (-1, 0, 0) and t then adds 1 to x, giving the origin. In the other
    // order the point would end at (-1, 1, 0). The second point lies on the z axis, so the turn
    // leaves it and it only moves to (1, 0, 2).
    mathMatrix_TransformPoints(m, p, out, 2);
    ExpectNear(out[0], {0, 0, 0});
    ExpectNear(out[1], {1, 0, 2});

    // Turning in world space moves the position; turning locally does not.
    Matrix34 a;
    mathMatrix_Translation(&a, {0, 5, 0});
    Matrix34 b = a;
    mathMatrix_RotateWorld(&a, {0, 0, 90});
    ExpectNear(a.pos, {-5, 0, 0});
    // The matrix now faces -x, which the two moves below rely on: 2 forward locally is (-2, 0, 0),
    // 2 along world y is (0, 2, 0).
    mathMatrix_RotateLocal(&b, {0, 0, 90});
    ExpectNear(b.pos, {0, 5, 0});
    ExpectNear(b.y, {-1, 0, 0});
    // Moving forward locally follows the facing; in world space it does not.
    mathMatrix_TranslateLocal(&b, {0, 2, 0});
    ExpectNear(b.pos, {-2, 5, 0});
    mathMatrix_TranslateWorld(&b, {0, 2, 0});
    ExpectNear(b.pos, {-2, 7, 0});

    Matrix34 pre = b, post = b;
    // PreMultiply puts r on the left and PostMultiply on the right. Tolerance 0 holds the in-place
    // forms to the same numbers as Multiply.
    mathMatrix_PreMultiply(&pre, r);
    Matrix34 expect;
    mathMatrix_Multiply(&expect, r, b);
    ExpectMatrixNear(pre, expect, 0);
    mathMatrix_PostMultiply(&post, r);
    mathMatrix_Multiply(&expect, b, r);
    ExpectMatrixNear(post, expect, 0);

    // Post-scaling scales the axes; pre-scaling scales rows, position included.
    Matrix34 s = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    // The entries 1 to 12 are all different, so a factor applied to the wrong row or column shows
    // up.
    Matrix34 s2 = s;
    mathMatrix_PostScale(&s, {2, 3, 4});
    // The factors go to x, y and z as whole columns, for example (4, 5, 6) * 3 = (12, 15, 18), and
    // pos is untouched.
    ExpectMatrixNear(s, {{2, 4, 6}, {12, 15, 18}, {28, 32, 36}, {10, 11, 12}}, 0);
    mathMatrix_PreScale(&s2, {2, 3, 4});
    // Here the factors go by component, in pos too: (10, 11, 12) becomes (20, 33, 48).
    ExpectMatrixNear(s2, {{2, 6, 12}, {8, 15, 24}, {14, 24, 36}, {20, 33, 48}}, 0);
    // Scale overwrites what s held, the position included, rather than adding to it.
    mathMatrix_Scale(&s, {2, 3, 4});
    ExpectMatrixNear(s, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 0}}, 0);
}

TEST(MathMatrix, InverseColumnsAndVectors)
{
    Matrix34 m, inv, prod;
    mathMatrix_FromAnglesPos(&m, {20, -30, 75}, {3, -4, 5});
    mathMatrix_InvertRigid(&inv, m);
    mathMatrix_Multiply(&prod, inv, m);
    ExpectMatrixNear(prod, mathMatrix_identity, kTableTol);
    // With the same matrix as source and result, no entry may be overwritten before it has been
    // read. The exact match with inv checks that.
    mathMatrix_InvertRigid(&m, m);   // in place too
    ExpectMatrixNear(m, inv, 0);

    Vector3 v = {1, 2, 3}, r1, r2;
    mathMatrix_FromAngles(&m, {10, 20, 30});
    mathMatrix_RotateVector(&r1, v, m);
    // The transpose of a rotation is its inverse, so this brings r1 back to v, within the error of
    // the tables.
    mathMatrix_TransposeRotateVector(&r2, r1, m);
    ExpectNear(r2, v);
    mathMatrix_RotateVectorInPlace(&v, m);
    ExpectNear(v, r1, 0);

    // Columns 0 to 2 are the axes x, y and z, and column 3 is pos.
    Matrix34 c = mathMatrix_identity;
    mathMatrix_SetColumn(&c, 3, {7, 8, 9});
    mathMatrix_SetColumn(&c, 1, {0, 0, 1});
    Vector3 got;
    mathMatrix_GetColumn(c, 3, &got);
    ExpectNear(got, {7, 8, 9}, 0);
    mathMatrix_GetColumn(c, 1, &got);
    ExpectNear(got, {0, 0, 1}, 0);
    // A column outside 0 to 3 raises the counter by one per call and nothing is written: got keeps
    // its fives and c.x stays as it was.
    const uint32_t before = stdDebug_nAssertions;
    got = {5, 5, 5};
    mathMatrix_GetColumn(c, 4, &got);
    mathMatrix_SetColumn(&c, -1, {1, 1, 1});
    EXPECT_EQ(stdDebug_nAssertions, before + 2);
    ExpectNear(got, {5, 5, 5}, 0);
    ExpectNear(c.x, {1, 0, 0}, 0);

    // Orthonormalize rebuilds a frame from x and y and reports |x cross y|.
    Matrix34 o = {{2, 0, 0}, {0.1f, 3, 0}, {9, 9, 9}, {1, 1, 1}};
    // (2, 0, 0) cross (0.1, 3, 0) = (0, 0, 6), so 6 is returned. The old z of nines has no effect
    // on the result, and pos is kept.
    EXPECT_FLOAT_EQ(mathMatrix_Orthonormalize(&o), 6.0f);
    ExpectNear(o.z, {0, 0, 1});
    EXPECT_NEAR(mathVector_Length3(o.x), 1, 1e-6f);
    EXPECT_NEAR(mathVector_Dot3(o.x, o.y), 0, 1e-6f);
    ExpectNear(o.pos, {1, 1, 1}, 0);
}

TEST(MathMatrix44, ProductsTransformsAndConversions)
{
    Matrix34 a34, b34, p34;
    mathMatrix_FromAnglesPos(&a34, {10, 20, 30}, {1, 2, 3});
    mathMatrix_FromAnglesPos(&b34, {-40, 5, 60}, {-3, 0, 7});
    mathMatrix_Multiply(&p34, a34, b34);
    Matrix44 a, b, p, q;
    mathMatrix_To44(&a, a34);
    mathMatrix_To44(&b, b34);
    mathMatrix44_Multiply(&p, a, b);
    // MultiplyBy34 treats b34 as if it had the bottom row 0 0 0 1, so it must agree with the full
    // product p.
    mathMatrix44_MultiplyBy34(&q, a, b34);
    Matrix34 back;
    mathMatrix44_To34(&back, p);
    ExpectMatrixNear(back, p34, 1e-5f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p.m[i], q.m[i]) << i;
    EXPECT_EQ(p.m[15], 1);

    Matrix44 pre = b, post = b;
    mathMatrix44_PreMultiply(&pre, a);
    mathMatrix44_PostMultiply(&post, a);
    // q is reused here for b * a, the product expected of PostMultiply. PreMultiply must give a *
    // b, which is p.
    mathMatrix44_Multiply(&q, b, a);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pre.m[i], p.m[i]);
        EXPECT_EQ(post.m[i], q.m[i]);
    }

    Matrix44 inv, id;
    mathMatrix44_InvertRigid(&inv, a);
    mathMatrix44_Multiply(&id, inv, a);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], mathMatrix44_identity.m[i], kTableTol) << i;
    EXPECT_EQ(inv.m[3], 0);
    EXPECT_EQ(inv.m[15], 1);

    Matrix44 t;
    mathMatrix44_Transpose(&t, a);
    EXPECT_EQ(t.m[1], a.m[4]);
    // The translation moves from the last column into the bottom row.
    EXPECT_EQ(t.m[3], a.m[12]);

    // A point, a 4-vector with w = 0 (not moved), and points four floats apart.
    Vector4 out;
    mathMatrix44_TransformPoint(&out, {1, 0, 0}, a);
    const Vector3 unitX = {1, 0, 0}, ones = {1, 1, 1};
    Vector3 ref;
    mathMatrix_TransformPoints(a34, &unitX, &ref, 1);
    EXPECT_NEAR(out.x, ref.x, 1e-6f);
    EXPECT_NEAR(out.z, ref.z, 1e-6f);
    EXPECT_EQ(out.w, 1);
    Vector4 dir = {1, 0, 0, 0};
    mathMatrix44_TransformVector4InPlace(&dir, a);
    // With w = 0 the last column drops out, so a unit x vector returns the matrix's x axis without
    // the offset (1, 2, 3).
    EXPECT_NEAR(dir.x, a34.x.x, 1e-6f);
    Vector4 pt = {1, 0, 0, 99};
    Matrix44 proj = mathMatrix44_identity;
    proj.m[11] = 2;   // row 3, column 2
    proj.m[15] = 0.5f;
    mathMatrix44_TransformPointInPlace(&pt, proj);
    // z is 0, so the 2 in m[11] adds nothing and m[15] = 0.5 remains. The old w of 99 is not read
    // as a factor, which would give 49.5, and is overwritten by the result.
    EXPECT_EQ(pt.w, 0.5f);   // m[3] x + m[7] y + m[11] z + m[15]
    Vector4 src[2] = {{0, 1, 0, 7}, {1, 1, 1, 7}}, dst[2] = {{0, 0, 0, -1}, {0, 0, 0, -2}};
    // The w of 7 in src does not scale the translation, and the w in dst is left alone, so each
    // point may keep a value of its own there.
    mathMatrix44_TransformPoints(a, src, dst, 2);
    mathMatrix_TransformPoints(a34, &ones, &ref, 1);
    EXPECT_NEAR(dst[1].y, ref.y, 1e-5f);
    EXPECT_EQ(dst[0].w, -1);
    EXPECT_EQ(dst[1].w, -2);
}

TEST(MathMatrix44, LocalWorldScaleAndColumns)
{
    Matrix34 m34 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    Matrix44 m;
    mathMatrix_To44(&m, m34);

    Matrix44 s = m;
    mathMatrix44_PostScale(&s, {2, 3, 4});
    Matrix34 s34 = m34, back;
    mathMatrix_PostScale(&s34, {2, 3, 4});
    mathMatrix44_To34(&back, s);
    ExpectMatrixNear(back, s34, 0);
    s = m;
    mathMatrix44_PreScale(&s, {2, 3, 4});
    s34 = m34;
    mathMatrix_PreScale(&s34, {2, 3, 4});
    mathMatrix44_To34(&back, s);
    ExpectMatrixNear(back, s34, 0);
    // The bottom row is not scaled, so the matrix stays affine.
    EXPECT_EQ(s.m[15], 1);

    Matrix44 l = m;
    // Adds x + y + z to the position: 1 + 4 + 7 + 10 = 22 for its x, which the world move below
    // raises to 23.
    mathMatrix44_TranslateLocal(&l, {1, 1, 1});
    Matrix34 l34 = m34;
    mathMatrix_TranslateLocal(&l34, {1, 1, 1});
    mathMatrix44_To34(&back, l);
    ExpectMatrixNear(back, l34, 0);
    mathMatrix44_TranslateWorld(&l, {1, 0, 0});
    EXPECT_EQ(l.m[12], l34.pos.x + 1);

    // The 44 turns use the FromAnglesPos order.
    Matrix44 r;
    mathMatrix44_Translation(&r, {0, 5, 0});
    // Pitch and roll are both set, so a turn built in the FromAngles order would miss the result
    // below. The position turns too, as with PreMultiply.
    mathMatrix44_RotateWorld(&r, {30, 40, 0});
    Matrix34 r34, expect;
    mathMatrix_FromAnglesPos(&r34, {30, 40, 0}, {0, 0, 0});
    mathMatrix_Translation(&expect, {0, 5, 0});
    mathMatrix_PreMultiply(&expect, r34);
    mathMatrix44_To34(&back, r);
    ExpectMatrixNear(back, expect, kTableTol);
    mathMatrix44_Translation(&r, {0, 5, 0});
    mathMatrix44_RotateLocal(&r, {30, 40, 0});
    mathMatrix44_To34(&back, r);
    ExpectRot(back, Mul(Rz(0), Mul(Rx(30), Ry(40))), 1.5e-3f, "44 RotateLocal");
    ExpectNear(back.pos, {0, 5, 0}, 0);

    Matrix44 sc;
    mathMatrix44_Scale(&sc, {2, 3, 4});
    EXPECT_EQ(sc.m[0], 2);
    EXPECT_EQ(sc.m[5], 3);
    EXPECT_EQ(sc.m[10], 4);
    EXPECT_EQ(sc.m[15], 1);
    EXPECT_EQ(sc.m[12], 0);

    Matrix44 c;
    mathMatrix44_Identity(&c);
    mathMatrix44_SetColumn(&c, 2, {1, 2, 3, 4});
    // Column 2, row 3 is m[2 * 4 + 3]. GetColumn hands back the first three values and leaves this
    // fourth one out.
    EXPECT_EQ(c.m[11], 4);
    Vector3 got;
    mathMatrix44_GetColumn(c, 2, &got);
    ExpectNear(got, {1, 2, 3}, 0);
    const uint32_t before = stdDebug_nAssertions;
    mathMatrix44_SetColumn(&c, 4, {9, 9, 9, 9});
    EXPECT_EQ(stdDebug_nAssertions, before + 1);
    Matrix44 copy;
    mathMatrix44_Copy(&copy, c);
    // m[11] lies in the bottom row, so a copy of the upper three rows alone would miss it.
    EXPECT_EQ(copy.m[11], 4);
}

}  // namespace
