#!/usr/bin/perl
# Writes the calibration wizard's files into the folder given: the chart
# that is printed (img\..\chart\CalibrationColorChart.tif, CMYK, 36 dpi),
# its layout files for the measuring software (.txt, .pxf, .txf), the
# chart preview and the sidebar picture (img\colorchart.bmp, img\sidebar.bmp).
#
# Chart: 14 x 12 patches of 12 pixels inside a 12-pixel white margin, read
# row by row. Patch 0 is the paper; patch 20 c + s (s = 1 ... 20) holds
# ink (c mod 4) of C, M, Y, K at 5 s %; patches from 161 on stay white.
use strict;
use warnings;

my $out = shift or die "usage: make_files.pl <folder>\n";
my ($cols, $rows, $cell, $margin, $dpi) = (14, 12, 12, 12, 36);
my $patches = 161;
my $width = $cols * $cell + 2 * $margin;
my $height = $rows * $cell + 2 * $margin;
mkdir "$out/chart"; mkdir "$out/img"; mkdir "$out/tmp";

# C, M, Y, K in 0 ... 255 of patch p.
sub patch_ink {
  my ($p) = @_;
  my @ink = (0, 0, 0, 0);
  return @ink if $p <= 0 || $p >= $patches;
  my $c = int(($p - 1) / 20);
  my $s = $p - 20 * $c;
  $ink[$c % 4] = int(255 * 5 * $s / 100 + 0.5);
  return @ink;
}

sub patch_at {
  my ($x, $y) = @_;
  return -1 if $x < $margin || $y < $margin || $x >= $width - $margin || $y >= $height - $margin;
  return int(($y - $margin) / $cell) * $cols + int(($x - $margin) / $cell);
}

# The chart image, rows from the top.
my $pixels = '';
for my $y (0 .. $height - 1) {
  for my $x (0 .. $width - 1) {
    $pixels .= pack('C4', patch_ink(patch_at($x, $y)));
  }
}

# TIFF, little-endian: head, pixels, bits per sample, resolutions, directory.
my $bitsAt = 8 + length($pixels);
my $xresAt = $bitsAt + 8;
my $yresAt = $xresAt + 8;
my $dirAt = $yresAt + 8;
my @entries = (
  [256, 4, 1, $width], [257, 4, 1, $height], [258, 3, 4, $bitsAt], [259, 3, 1, 1],
  [262, 3, 1, 5], [273, 4, 1, 8], [277, 3, 1, 4], [278, 4, 1, $height],
  [279, 4, 1, length($pixels)], [282, 5, 1, $xresAt], [283, 5, 1, $yresAt],
  [284, 3, 1, 1], [296, 3, 1, 2]);
my $tiff = 'II' . pack('vV', 42, $dirAt) . $pixels . pack('v4', 8, 8, 8, 8)
  . pack('VV', $dpi, 1) . pack('VV', $dpi, 1) . pack('v', scalar @entries);
for my $e (@entries) {
  my ($tag, $type, $count, $value) = @$e;
  my $field = $type == 3 && $count == 1 ? pack('vv', $value, 0) : pack('V', $value);
  $tiff .= pack('vvV', $tag, $type, $count) . $field;
}
$tiff .= pack('V', 0);
write_file("$out/chart/CalibrationColorChart.tif", $tiff);

# Layout files: one line per patch with its place and ink in percent.
my $ids = '';
for my $p (0 .. $patches - 1) {
  my @ink = map { int($_ * 100 / 255 + 0.5) } patch_ink($p);
  my $row = chr(ord('A') + int($p / $cols));
  my $col = $p % $cols + 1;
  $ids .= join("\t", $p + 1, "$row$col", @ink) . "\r\n";
}
write_file("$out/chart/CalibrationColorChart.txt",
  "CGATS.17\r\nORIGINATOR\t\"Brindak\"\r\nNUMBER_OF_FIELDS\t6\r\nBEGIN_DATA_FORMAT\r\n"
  . "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
  . "NUMBER_OF_SETS\t$patches\r\nBEGIN_DATA\r\n$ids" . "END_DATA\r\n");
write_file("$out/chart/CalibrationColorChart.pxf",
  "PATCHES\t$patches\r\nCOLUMNS\t$cols\r\nROWS\t$rows\r\nPATCH_MM\t"
  . sprintf('%.2f', $cell * 25.4 / $dpi) . "\r\n$ids");
write_file("$out/chart/CalibrationColorChart.txf",
  "LAYOUT\t$cols\t$rows\r\nMARGIN_MM\t" . sprintf('%.2f', $margin * 25.4 / $dpi) . "\r\n$ids");

# 24-bit bottom-up BMP from a pixel function giving (r, g, b).
sub bmp {
  my ($w, $h, $pixel) = @_;
  my $stride = ($w * 3 + 3) & ~3;
  my $bits = '';
  for (my $y = $h - 1; $y >= 0; --$y) {
    my $row = '';
    for my $x (0 .. $w - 1) {
      my ($r, $g, $b) = $pixel->($x, $y);
      $row .= pack('C3', $b, $g, $r);
    }
    $bits .= $row . ("\0" x ($stride - $w * 3));
  }
  return 'BM' . pack('VvvV', 54 + length($bits), 0, 0, 54)
    . pack('VVVvvVVVVVV', 40, $w, $h, 1, 24, 0, length($bits), 2834, 2834, 0, 0) . $bits;
}

write_file("$out/img/colorchart.bmp", bmp($width, $height, sub {
  my @ink = patch_ink(patch_at(@_));
  return map { int((255 - $ink[$_]) * (255 - $ink[3]) / 255) } 0 .. 2;
}));
write_file("$out/img/sidebar.bmp", bmp(150, 420, sub {
  my ($x, $y) = @_;
  my $t = $y / 420;
  my @c = (int(40 + 40 * $t), int(90 + 60 * $t), int(140 + 70 * $t));
  # Four ink strips near the top.
  if ($y >= 30 && $y < 150 && $x >= 20 && $x < 130) {
    my $strip = int(($x - 20) / 27.5);
    my @inks = ([0, 174, 239], [236, 0, 140], [255, 242, 0], [35, 31, 32]);
    my $fade = ($y - 30) / 120;
    @c = map { int($inks[$strip][$_] + (255 - $inks[$strip][$_]) * $fade) } 0 .. 2;
  }
  return @c;
}));

sub write_file {
  my ($path, $bytes) = @_;
  open(my $f, '>:raw', $path) or die "$path: $!\n";
  print $f $bytes;
  close($f) or die "$path: $!\n";
}
