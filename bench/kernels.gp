# Draws euklid's time per kernel against FLINT's and NTL's classical Euclid,
# from "name size seconds" rows, one curve for each name in ARG3.
# usage: gnuplot -c kernels.gp DATA OUTPUT.png "scalar avx512 ... flint PlainGCD"
set terminal pngcairo size 720,440 font "sans,10" noenhanced
set output ARG2
set title "classical Euclid on random pairs modulo 2^31 - 1"
set xlabel "size (coefficients per polynomial)"
set ylabel "seconds per GCD"
set logscale xy
set grid
set key top left
legend(name) = name eq "flint" ? "FLINT nmod_poly_gcd_euclidean" : \
               name eq "PlainGCD" ? "NTL zz_pX PlainGCD" : "euklid, " . name . " kernel"
plot for [name in ARG3] ARG1 using (strcol(1) eq name ? $2 : NaN):3 \
     with linespoints pointtype 7 title legend(name)
