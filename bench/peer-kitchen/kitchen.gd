extends Spatial
# Builds the kitchen that kitchen_scene_dump wrote (--scene=FILE): one MeshInstance a mesh, of Godot's own
# primitive meshes with the game's dimensions and round sides, a material a colour, the camera and the sun with
# shadows out to 32 units, and the HUD's two lines of text (--font=FILE). After --warm frames it times
# --frames frames (and saves the last as a PNG with --screenshot=FILE) and prints "peer kitchen: ..." with the mean and 95th percentile wall milliseconds a frame
# and the main thread's CPU milliseconds a frame, then quits.

const ROUND_SIDES = 24
const BALL_SIDES = 12
const BALL_RINGS = 8

var frames = 600
var warm = 120
var count = 0
var last = 0
var start_usec = 0
var start_cpu = 0.0
var times = []
var materials = {}
var screenshot = ""

func _ready():
	var path = ""
	var font_path = ""
	for a in OS.get_cmdline_args():
		if a.begins_with("--scene="): path = a.substr(8)
		if a.begins_with("--font="): font_path = a.substr(7)
		if a.begins_with("--frames="): frames = int(a.substr(9))
		if a.begins_with("--warm="): warm = int(a.substr(7))
		if a.begins_with("--screenshot="): screenshot = a.substr(13)
	var f = File.new()
	if f.open(path, File.READ) != OK:
		printerr("peer kitchen: cannot read ", path)
		get_tree().quit(1)
		return
	var scene = parse_json(f.get_as_text())
	f.close()
	for m in scene["meshes"]:
		add_mesh(m)
	add_camera(scene["camera"])
	add_sun(scene["sun"], scene["camera"]["background"])
	add_hud(scene["level"], font_path)

# The game's world is left-handed (z forward); Godot's is right-handed: z turns round.
func mirrored(m):
	var basis = Basis(Vector3(m[0], m[1], -m[2]), Vector3(m[4], m[5], -m[6]), Vector3(-m[8], -m[9], m[10]))
	return Transform(basis, Vector3(m[12], m[13], -m[14]))

func material_of(c):
	var key = str(c)
	if not materials.has(key):
		var mat = SpatialMaterial.new()
		mat.albedo_color = Color(c[0], c[1], c[2], c[3])
		if c[3] < 0.999:
			mat.flags_transparent = true
		materials[key] = mat
	return materials[key]

func add_mesh(m):
	var mi = MeshInstance.new()
	var inner = Transform()
	var shape = m["shape"]
	var size = Vector3(m["size"][0], m["size"][1], m["size"][2])
	var r = m["radius"]
	var h = m["height"]
	if shape == "box":
		var b = CubeMesh.new()
		b.size = size
		mi.mesh = b
	elif shape == "cylinder":
		var c = CylinderMesh.new()
		c.top_radius = r
		c.bottom_radius = r
		c.height = h
		c.radial_segments = ROUND_SIDES
		c.rings = 1
		mi.mesh = c
	elif shape == "sphere":
		var s = SphereMesh.new()
		s.radius = r
		s.height = 2 * r
		s.radial_segments = BALL_SIDES
		s.rings = BALL_RINGS
		mi.mesh = s
	elif shape == "capsule":
		var k = CapsuleMesh.new()
		k.radius = r
		k.mid_height = max(h - 2 * r, 0.001)
		k.radial_segments = BALL_SIDES
		k.rings = BALL_RINGS
		mi.mesh = k
		inner = Transform(Basis(Vector3(1, 0, 0), PI / 2), Vector3())  # Godot's capsule lies along z
	elif shape == "wedge":
		var p = PrismMesh.new()
		var half = deg2rad(m["angle"]) / 2
		p.size = Vector3(2 * r * sin(min(half, PI / 2)), h, r)
		mi.mesh = p
		inner = Transform(Basis(Vector3(1, 0, 0), -PI / 2), Vector3(0, 0, -r / 2))
	elif shape == "plane":
		var pl = PlaneMesh.new()
		pl.size = Vector2(size.x, size.z)
		mi.mesh = pl
	else:
		var q = QuadMesh.new()
		q.size = Vector2(size.x, size.y)
		mi.mesh = q
	mi.material_override = material_of(m["color"])
	mi.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_ON if m["shadows"] else GeometryInstance.SHADOW_CASTING_SETTING_OFF
	mi.transform = mirrored(m["world"]) * inner
	add_child(mi)

func add_camera(c):
	var cam = Camera.new()
	cam.transform = mirrored(c["world"])
	cam.fov = c["fov"]
	cam.near = c["near"]
	cam.far = c["far"]
	add_child(cam)
	cam.current = true

func add_sun(s, background):
	var sun = DirectionalLight.new()
	sun.transform = mirrored(s["world"])
	sun.light_color = Color(s["color"][0], s["color"][1], s["color"][2])
	sun.light_energy = s["intensity"]
	sun.shadow_enabled = true
	sun.shadow_color = Color(0, 0, 0) .linear_interpolate(Color(1, 1, 1), 1.0 - s["shadowStrength"])
	sun.directional_shadow_mode = DirectionalLight.SHADOW_ORTHOGONAL
	sun.directional_shadow_max_distance = 32
	add_child(sun)
	var env = Environment.new()
	env.background_mode = Environment.BG_COLOR
	env.background_color = Color(background[0], background[1], background[2])
	env.ambient_light_color = Color(0.62, 0.68, 0.78)
	env.ambient_light_energy = 0.8
	var we = WorldEnvironment.new()
	we.environment = env
	add_child(we)

func add_hud(level, font_path):
	var layer = CanvasLayer.new()
	add_child(layer)
	var font = null
	if font_path != "":
		font = DynamicFont.new()
		var data = DynamicFontData.new()
		data.font_path = font_path
		font.font_data = data
		font.size = 34
	for i in range(2):
		var label = Label.new()
		label.text = "Day %d" % level if i == 0 else "0 / 35"
		label.rect_position = Vector2(24 if i == 0 else 420, 20)
		if font:
			label.add_font_override("font", font)
		label.add_color_override("font_color", Color(1, 1, 1))
		layer.add_child(label)

# CPU seconds of the calling thread (the main one) so far.
func thread_cpu():
	var f = File.new()
	if f.open("/proc/thread-self/stat", File.READ) != OK:
		return 0.0
	var line = f.get_line()
	f.close()
	var fields = line.substr(line.find_last(")") + 2).split(" ")
	return (float(fields[11]) + float(fields[12])) / 100.0

func _process(_delta):
	count += 1
	var now = OS.get_ticks_usec()
	if count == warm:
		start_usec = now
		start_cpu = thread_cpu()
	elif count > warm:
		times.append((now - last) / 1000.0)
	last = now
	if count == warm + frames:
		var wall = (now - start_usec) / 1000.0 / frames
		var cpu = (thread_cpu() - start_cpu) * 1000.0 / frames
		times.sort()
		var p95 = times[int(times.size() * 0.95)]
		print("peer kitchen: driver=%s frames=%d wall_ms=%.3f p95_ms=%.3f main_cpu_ms=%.3f draw_calls=%d" % [
			OS.get_current_video_driver(), frames, wall, p95, cpu,
			Performance.get_monitor(Performance.RENDER_DRAW_CALLS_IN_FRAME)])
		if screenshot != "":
			var image = get_viewport().get_texture().get_data()
			image.flip_y()
			image.save_png(screenshot)
		get_tree().quit()
