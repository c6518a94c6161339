# The same trivial work as the benchmarks' per-frame component.
extends Node

var angle = 0.0

func _process(_delta):
	angle += 1.0
