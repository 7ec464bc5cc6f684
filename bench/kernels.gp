# Draws euklid's time per kernel against FLINT's and NTL's classical Euclid,
# from "name size seconds" rows.
# usage: gnuplot -c kernels.gp DATA OUTPUT.png
set terminal pngcairo size 720,440 font "sans,10" noenhanced
set output ARG2
set title "classical Euclid on random pairs modulo 2^31 - 1"
set xlabel "size (coefficients per polynomial)"
set ylabel "seconds per GCD"
set logscale xy
set grid
set key top left
plot ARG1 using (strcol(1) eq "scalar" ? $2 : NaN):3 with linespoints pointtype 7 title "euklid, scalar kernel", \
     ARG1 using (strcol(1) eq "avx512" ? $2 : NaN):3 with linespoints pointtype 7 title "euklid, AVX-512 kernel", \
     ARG1 using (strcol(1) eq "ifma" ? $2 : NaN):3 with linespoints pointtype 7 title "euklid, IFMA kernel", \
     ARG1 using (strcol(1) eq "flint" ? $2 : NaN):3 with linespoints pointtype 5 title "FLINT nmod_poly_gcd_euclidean", \
     ARG1 using (strcol(1) eq "PlainGCD" ? $2 : NaN):3 with linespoints pointtype 5 title "NTL zz_pX PlainGCD"
