# Steps a scene of --nodes=N spinners (none: the empty scene) for --frames=F frames
# after a warm-up and prints the time per frame, read from the engine's own clock.
extends SceneTree

var nodes = 0
var frames = 1000
var warmup = 60
var frame = 0
var start_usec = 0

func _initialize():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--nodes="):
			nodes = int(arg.substr(8, -1))
		elif arg.begins_with("--frames="):
			frames = int(arg.substr(9, -1))
	var spinner = load("res://spinner.gd")
	for i in range(nodes):
		var n = Node.new()
		n.set_script(spinner)
		root.add_child(n)

func _idle(_delta):
	frame += 1
	if frame == warmup:
		start_usec = OS.get_ticks_usec()
	elif frame == warmup + frames:
		var elapsed = OS.get_ticks_usec() - start_usec
		print("us_per_frame=%f nodes=%d frames=%d" % [float(elapsed) / frames, nodes, frames])
		quit()
	return false
