#pragma once
// Three-component vector of 64-bit reals. Static operations write into a caller-supplied result
// and return it; instance operations change the vector in place (or return a number). Particles
// and emitters derive from it and override `reset`.
#include <initializer_list>
#include <string>

namespace plox {

class Matrix4;
class Vector2;
class Vertex;

class Vector3 {
 public:
  double x = 0, y = 0, z = 0;

  Vector3(double ax = 0, double ay = 0, double az = 0) : x(ax), y(ay), z(az) {}
  Vector3(const Vector3&) = default;
  Vector3& operator=(const Vector3&) = default;
  virtual ~Vector3() = default;

  // Shared directions; y up is positive although the screen's y grows downward.
  static const Vector3 Zero, Up, Down, Right, Left, Forward, Backward;

  // --- static operations ---
  static Vector3& sub(const Vector3& a, const Vector3& b, Vector3& out);
  static Vector3& add(const Vector3& a, const Vector3& b, Vector3& out);
  // Adds every further vector to a; returns a.
  template <class... V>
  static Vector3& adds(Vector3& a, const V&... vectors) {
    ((a.x += vectors.x, a.y += vectors.y, a.z += vectors.z), ...);
    return a;
  }
  static Vector3& scale(const Vector3& a, double k, Vector3& out);
  static Vector3& divide(const Vector3& a, double k, Vector3& out);
  static Vector3& multiply(const Vector3& a, const Vector3& b, Vector3& out);
  static Vector3& cross(const Vector3& a, const Vector3& b, Vector3& out);
  static double dot(const Vector3& a, const Vector3& b);
  static Vector3& abs(const Vector3& a, Vector3& out);
  static Vector3& negate(const Vector3& a, Vector3& out);
  // v reflected about the plane with unit normal n, normalised.
  static Vector3& mirror(const Vector3& v, const Vector3& n, Vector3& out);
  static double distance(const Vector3& a, const Vector3& b);
  static double distance2(const Vector3& a, const Vector3& b);
  static double distanceX(const Vector3& a, const Vector3& b) { return a.x - b.x; }
  static double distanceY(const Vector3& a, const Vector3& b) { return a.y - b.y; }
  static double distanceZ(const Vector3& a, const Vector3& b) { return a.z - b.z; }
  static void pow(Vector3& v, int p);
  // out = (draw − 0.5, draw − 0.5, draw − 0.5) normalised.
  static Vector3& random(Vector3& out);
  // Component-wise minimum / maximum into out, starting from the largest finite value (its
  // negative for max).
  template <class... V>
  static void min(Vector3& out, const V&... vectors) {
    minOf(out, {static_cast<const Vector3*>(&vectors)...});
  }
  template <class... V>
  static void max(Vector3& out, const V&... vectors) {
    maxOf(out, {static_cast<const Vector3*>(&vectors)...});
  }
  // a += (b − a) × f on every component.
  static void smooth(Vector3& a, const Vector3& b, double f);
  static bool equal(const Vector3& a, const Vector3& b);

  // --- instance operations ---
  void set(double ax = 0, double ay = 0, double az = 0);
  void zero();
  // All components 0; derived types override it.
  virtual void reset();
  void sub(const Vector3& v);
  void add(const Vector3& v);
  void multiply(const Vector3& v);
  void scalar(double k);
  void divide(double k);
  void negate();
  void abs();
  double dot(const Vector3& v) const;
  double length() const;
  double length2() const;
  void normalize();
  Vector3 clone() const;
  void fmax(const Vector3& v);
  void fmin(const Vector3& v);
  bool equal(const Vector3& v) const;
  // Takes the components of any object with x, y and z.
  template <class P>
  void copy(const P& v) {
    x = v.x;
    y = v.y;
    z = v.z;
  }
  // The vector as a row times m, with (transform) and without (transform3) translation.
  void transform(const Matrix4& m);
  void transform3(const Matrix4& m);
  std::string toString() const;

  // x = range(x1, x2) of Random, then y, then z.
  void random(double x1 = 0, double x2 = 0, double y1 = 0, double y2 = 0, double z1 = 0,
              double z2 = 0);
  void randomVal(double a, double b = 0);
  // Every component = spectrum of v's matching component.
  void spectrum(const Vector3& v);
  void addSpectrum(const Vector3& v);
  void spectrumVal(double k);
  void randomize(double k);
  // Halves up.
  void round();
  void sin(const Vector3& v);
  void position(double ax = 0, double ay = 0, double az = 0);
  void position(double ax, double ay, double az, const Matrix4& m);
  Vertex toVertex() const;
  Vector2 toVector2() const;

 private:
  static void minOf(Vector3& out, std::initializer_list<const Vector3*> vectors);
  static void maxOf(Vector3& out, std::initializer_list<const Vector3*> vectors);
};

}  // namespace plox
