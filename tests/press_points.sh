# The points to press, in game pixels, from the table the C++ tests read too
# (press_points.csv, beside this file): each an array of its name, e.g.
# press "${card1_quick[@]}". Sourced by the window tests' library and so by
# the Windows tests' too.
while IFS=, read -r point_name point_x point_y; do
  case $point_name in '' | '#'*) continue ;; esac
  declare -ga "$point_name=($point_x $point_y)"
done <"$(dirname "${BASH_SOURCE[0]}")/press_points.csv"
unset point_name point_x point_y
