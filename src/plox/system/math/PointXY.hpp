#pragma once
// Reading and moving "any point": an object with numeric x and y, either as data members (the
// runtime's Point, Vector2, Vector3, VerletPoint) or as accessors (display objects, which are
// also reached through pointers).
namespace plox::pointxy {

template <class P>
double x(const P& p) {
  if constexpr (requires { *p; }) {
    return x(*p);
  } else if constexpr (requires { p.x(); }) {
    return p.x();
  } else {
    return static_cast<double>(p.x);
  }
}

template <class P>
double y(const P& p) {
  if constexpr (requires { *p; }) {
    return y(*p);
  } else if constexpr (requires { p.y(); }) {
    return p.y();
  } else {
    return static_cast<double>(p.y);
  }
}

template <class P>
void setX(P& p, double v) {
  if constexpr (requires { *p; }) {
    setX(*p, v);
  } else if constexpr (requires { p.setX(v); }) {
    p.setX(v);
  } else {
    p.x = v;
  }
}

template <class P>
void setY(P& p, double v) {
  if constexpr (requires { *p; }) {
    setY(*p, v);
  } else if constexpr (requires { p.setY(v); }) {
    p.setY(v);
  } else {
    p.y = v;
  }
}

}  // namespace plox::pointxy
