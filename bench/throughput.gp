# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# strsplit throughput against piece size, one panel per delimiter kind.
#   gnuplot -c bench/throughput.gp throughput.dat plot.png
# (or gnuplot -e "data='throughput.dat'; out='plot.png'" bench/throughput.gp)
if (ARGC >= 2) { data = ARG1; out = ARG2 }
set terminal pngcairo size 1500,500 font ",11"
set output out
set multiplot layout 1,3 title "strsplit over 8 MiB: throughput by piece size (higher is faster)"
set logscale xy
set xlabel "piece size (bytes)"
set ylabel "MiB/s"
set grid
set key top left
set xrange [2:131072]
set xtics ("4" 4, "16" 16, "64" 64, "1 Ki" 1024, "64 Ki" 65536)
panel(k) = k == 0 ? "delimiter ','" : k == 1 ? "delimiter '<->'" : "',' in runs of four"
do for [k=0:2] {
    set title panel(k)
    plot data index k using 2:3 with linespoints lw 2 pt 7 title "libtobri", \
         ''   index k using 2:4 with linespoints lw 2 pt 5 title "GLib", \
         ''   index k using 2:5 with linespoints lw 2 pt 9 dt 2 title "floor"
}
unset multiplot
