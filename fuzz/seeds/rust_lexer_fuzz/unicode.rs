größe _x ℮ 日本語 x_ünïcödé
a b c	d
