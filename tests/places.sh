# The places to press, in game pixels, from the table the C++ tests read too
# (places.csv, beside this file): each an array of its name, e.g.
# press "${card1_quick[@]}". Sourced by the window tests' library and so by
# the Windows tests' too.
while IFS=, read -r place_name place_x place_y; do
  case $place_name in '' | '#'*) continue ;; esac
  declare -ga "$place_name=($place_x $place_y)"
done <"$(dirname "${BASH_SOURCE[0]}")/places.csv"
unset place_name place_x place_y
