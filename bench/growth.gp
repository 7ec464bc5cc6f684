# Draws euklid's and GCD's time against size from "name size seconds" rows.
# usage: gnuplot -c growth.gp DATA OUTPUT.png
set terminal pngcairo size 720,440 font "sans,10" noenhanced
set output ARG2
set title "euklid (classical Euclid) and NTL's GCD, random pairs modulo 2^31 - 1"
set xlabel "size (coefficients per polynomial)"
set ylabel "seconds per GCD"
set logscale xy
set grid
set key top left
plot ARG1 using (strcol(1) eq "EuklidGrowth" ? $2 : NaN):3 with linespoints pointtype 7 title "euklid", \
     ARG1 using (strcol(1) eq "GCDGrowth" ? $2 : NaN):3 with linespoints pointtype 5 title "GCD"
