// The page of qelmprims view: the prims and their model in three.js, the
// controls, and the state a test reads.  The data comes from the tool:
// every grid the viewer builds, at every level, each stitching type and
// each setting of Mirror and Inside Out, with its vertices' distances to
// the model; the page only chooses which to draw.
(function () {
  'use strict';

  var data = JSON.parse(document.getElementById('qelmprims-data').textContent);
  var TYPES = ['sphere', 'torus', 'plane', 'cylinder'];
  // check calls a deviation past 3 % large, so red starts there by default.
  var DEFAULT_SCALE = 3;

  function bytes(text) {
    var binary = atob(text);
    var out = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) out[i] = binary.charCodeAt(i);
    return out.buffer;
  }
  function floats(text) { return new Float32Array(bytes(text)); }
  function indices(text) { return new Uint32Array(bytes(text)); }

  // What the user chose; the URL's hash sets it too (#lod=2&type=torus).
  var settings = {
    lod: 3, type: data.type, mirror: false, invert: false, show: 'both', box: true,
    object: 'all', view: 'free', scale: DEFAULT_SCALE, byDistance: false
  };

  // Smoothing the edges by multisampling costs a software renderer (a
  // machine without a GPU, a headless browser) twice the time of the rest
  // of the drawing of a large model; there the edges stay sharp.
  function softwareRendered() {
    var gl = document.createElement('canvas').getContext('webgl');
    if (!gl) return false;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /swiftshader|llvmpipe|softpipe|software/i.test(name);
  }

  var container = document.getElementById('scene');
  var renderer = new THREE.WebGLRenderer({ antialias: !softwareRendered(), preserveDrawingBuffer: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0x34373f);
  container.appendChild(renderer.domElement);

  var scene = new THREE.Scene();
  scene.add(new THREE.AmbientLight(0xffffff, 0.45));
  var perspective = new THREE.PerspectiveCamera(35, 1, 0.001, 1000);
  var orthographic = new THREE.OrthographicCamera(-1, 1, 1, -1, -1000, 1000);
  // The world's Z is up, as in-world.
  perspective.up.set(0, 0, 1);
  orthographic.up.set(0, 0, 1);
  [perspective, orthographic].forEach(function (camera) {
    var light = new THREE.DirectionalLight(0xffffff, 0.65);
    light.position.set(-0.4, 0.6, 1);
    camera.add(light);
    scene.add(camera);
  });
  var camera = perspective;
  var controls = {
    free: new THREE.OrbitControls(perspective, renderer.domElement),
    fixed: new THREE.OrbitControls(orthographic, renderer.domElement)
  };
  controls.fixed.enabled = false;

  var FRONT = new THREE.Color(235 / 255, 196 / 255, 140 / 255);  // the PNG preview's sand
  var BACK = new THREE.Color(110 / 255, 150 / 255, 225 / 255);   // and its blue
  var RAMP = [new THREE.Color(0x33bf59), new THREE.Color(0xf2d933), new THREE.Color(0xe6261a)];

  function rampColour(fraction, out) {
    var f = Math.max(0, Math.min(1, fraction)) * (RAMP.length - 1);
    var i = Math.min(RAMP.length - 2, Math.floor(f));
    return out.copy(RAMP[i]).lerp(RAMP[i + 1], f - i);
  }

  var frontMaterial = new THREE.MeshPhongMaterial({
    vertexColors: true, side: THREE.FrontSide, flatShading: true, shininess: 8, specular: 0x181818 });
  var backMaterial = new THREE.MeshPhongMaterial({
    color: BACK, side: THREE.BackSide, flatShading: true, shininess: 8, specular: 0x181818 });
  // Pushed back a little in depth, so that where the prim lies on the
  // model's surface (as a good prim does) the prim's colours show through.
  var modelMaterial = new THREE.MeshPhongMaterial({
    color: 0xc8d0dc, side: THREE.DoubleSide, flatShading: true, transparent: true, opacity: 0.3,
    depthWrite: false, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 4 });
  var boxMaterial = new THREE.LineBasicMaterial({ color: 0x6e727e });

  // One record per object: its three.js nodes and the grids drawn so far.
  var objects = data.objects.map(function (o, k) {
    var item = { data: o, number: k + 1, geometries: {} };
    item.group = new THREE.Group();
    item.group.position.set(o.position[0], o.position[1], o.position[2]);
    item.prim = new THREE.Group();
    item.prim.scale.set(o.size[0], o.size[1], o.size[2]);
    item.group.add(item.prim);
    item.front = new THREE.Mesh(new THREE.BufferGeometry(), frontMaterial);
    item.back = new THREE.Mesh(new THREE.BufferGeometry(), backMaterial);
    item.box = new THREE.LineSegments(new THREE.EdgesGeometry(new THREE.BoxBufferGeometry(1, 1, 1)), boxMaterial);
    item.prim.add(item.front, item.back, item.box);
    scene.add(item.group);
    if (o.model) {
      var geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', new THREE.BufferAttribute(floats(o.model.positions), 3));
      geometry.setIndex(new THREE.BufferAttribute(indices(o.model.indices), 1));
      item.model = new THREE.Mesh(geometry, modelMaterial);
      item.model.renderOrder = 1;
      scene.add(item.model);
    }
    return item;
  });

  function primOf(item) {
    var type = settings.type === 'best' ? item.data.best || 'sphere' : settings.type;
    for (var i = 0; i < item.data.prims.length; ++i)
      if (item.data.prims[i].type === type) return item.data.prims[i];
    return item.data.prims[0];
  }

  function gridOf(prim, level) {
    var mirror = settings.mirror, invert = settings.invert;
    return prim.grids.filter(function (g) {
      return g.level === level && g.mirror === mirror && g.invert === invert;
    })[0];
  }

  // The geometry of one grid, built once, each face with corners of its
  // own so that it takes one colour: its distance to the model on the
  // scale, or the preview's sand without a model.
  function geometryOf(item, prim, grid) {
    var key = prim.type + ' ' + grid.level + ' ' + grid.mirror + ' ' + grid.invert;
    var entry = item.geometries[key];
    if (!entry) {
      var points = floats(grid.positions), corners = indices(grid.triangles);
      var positions = new Float32Array(corners.length * 3);
      for (var i = 0; i < corners.length; ++i)
        for (var k = 0; k < 3; ++k) positions[3 * i + k] = points[3 * corners[i] + k];
      var geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
      geometry.setAttribute('color', new THREE.BufferAttribute(new Float32Array(positions.length), 3));
      geometry.computeBoundingSphere();
      entry = item.geometries[key] = {
        geometry: geometry, triangles: corners.length / 3,
        distance: grid.distance ? floats(grid.distance) : null, scale: null
      };
    }
    if (entry.scale !== settings.scale) {
      var colours = entry.geometry.getAttribute('color');
      var colour = new THREE.Color();
      for (var f = 0; f < entry.triangles; ++f) {
        if (entry.distance) rampColour(entry.distance[f] / settings.scale, colour);
        else colour.copy(FRONT);
        for (var c = 0; c < 3; ++c) colours.setXYZ(3 * f + c, colour.r, colour.g, colour.b);
      }
      colours.needsUpdate = true;
      entry.scale = settings.scale;
    }
    return entry;
  }

  // The level the viewer gives a prim at the camera's distance, by its
  // rule for volumes (LLVOVolume::calcLOD and computeLODDetail in the
  // viewer's source, as recalled here, not checked against it): the radius
  // is 0.6 of the scale's length for a sculpted prim's path; the distance
  // is squared down within twice the detail factor (a boost close up) and
  // multiplied by pi / 3; the tangent factor x radius / distance picks the
  // level at thresholds 0.03, 0.06 and 0.24, with the default detail
  // factor 1.125.
  var LOD_FACTOR = 1.125;
  function hundredths(x) { return Math.round(100 * x) / 100; }
  var LOD_THRESHOLDS = [0.03, 0.06, 0.24];
  function levelByDistance(item) {
    var size = item.data.size;
    var radius = 0.6 * Math.sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    var distance = Math.max(1e-6, camera.position.distanceTo(item.group.position));
    if (camera === orthographic) distance /= orthographic.zoom;
    var ramp = 2 * LOD_FACTOR;
    if (distance < ramp) distance = distance * distance / ramp;
    distance *= Math.PI / 3;
    // The viewer rounds each to hundredths.
    var tangent = hundredths(LOD_FACTOR * hundredths(radius) / Math.max(0.01, hundredths(distance)));
    for (var level = 0; level < LOD_THRESHOLDS.length; ++level)
      if (tangent <= LOD_THRESHOLDS[level]) return level;
    return 3;
  }

  function shown(item) {
    return settings.object === 'all' || String(item.number) === String(settings.object);
  }

  var state = { lod: settings.lod, objects: [] };

  // Draws what the settings ask for and records the state.
  function update() {
    var objectsState = [];
    objects.forEach(function (item) {
      var prim = primOf(item);
      var level = settings.byDistance ? levelByDistance(item) : settings.lod;
      var grid = gridOf(prim, level);
      var entry = geometryOf(item, prim, grid);
      item.front.geometry = entry.geometry;
      item.back.geometry = entry.geometry;
      var visible = shown(item);
      item.group.visible = visible;
      item.front.visible = item.back.visible = settings.show !== 'model';
      item.box.visible = settings.box && settings.show !== 'model';
      if (item.model) {
        item.model.visible = visible && settings.show !== 'prim';
        // Alone, the model is drawn solid; beside its prim, see-through.
        var alone = settings.show === 'model';
        modelMaterial.opacity = alone ? 1 : 0.3;
        modelMaterial.transparent = !alone;
        modelMaterial.depthWrite = alone;
        modelMaterial.needsUpdate = true;
      }
      item.level = level;
      item.grid = grid;
      item.triangles = entry.triangles;
      item.primShown = prim;
      objectsState.push({
        object: item.data.object, type: prim.type,
        vertices: (grid.s + 1) * (grid.t + 1), triangles: entry.triangles,
        largest: prim.largest, rms: prim.rms
      });
    });
    render();
    state = { lod: settings.lod, objects: objectsState };
    document.getElementById('qelmprims-state').textContent = JSON.stringify(state);
    window.qelmprims = state;
    writeHash();
    showSettings();
    showFigures();
  }

  function render() {
    renderer.render(scene, camera);
  }

  // The box holding what is shown: the shown objects' prim boxes and models.
  function shownBox() {
    var box = new THREE.Box3();
    objects.forEach(function (item) {
      if (!shown(item)) return;
      var o = item.data;
      var half = new THREE.Vector3(o.size[0], o.size[1], o.size[2]).multiplyScalar(0.5);
      var centre = new THREE.Vector3(o.position[0], o.position[1], o.position[2]);
      box.expandByPoint(centre.clone().sub(half));
      box.expandByPoint(centre.clone().add(half));
      if (item.model && settings.show !== 'prim') {
        item.model.geometry.computeBoundingBox();
        box.union(item.model.geometry.boundingBox);
      }
    });
    if (box.isEmpty()) box.set(new THREE.Vector3(-0.5, -0.5, -0.5), new THREE.Vector3(0.5, 0.5, 0.5));
    return box;
  }

  // The fixed views of the tool's PNG preview, as right, up and the
  // direction looked along; "turned" is 35 degrees round and 30 up.
  function fixedView(name) {
    if (name === 'front') return { right: [1, 0, 0], up: [0, 0, 1], forward: [0, 1, 0] };
    if (name === 'side') return { right: [0, 1, 0], up: [0, 0, 1], forward: [-1, 0, 0] };
    if (name === 'top') return { right: [1, 0, 0], up: [0, 1, 0], forward: [0, 0, -1] };
    var az = 35 * Math.PI / 180, el = 30 * Math.PI / 180;
    var eye = new THREE.Vector3(Math.sin(az) * Math.cos(el), -Math.cos(az) * Math.cos(el), Math.sin(el));
    var forward = eye.clone().negate();
    var right = forward.clone().cross(new THREE.Vector3(0, 0, 1)).normalize();
    var up = right.clone().cross(forward);
    return { right: right.toArray(), up: up.toArray(), forward: forward.toArray() };
  }

  function size() {
    return { width: Math.max(1, container.clientWidth), height: Math.max(1, container.clientHeight) };
  }

  // Puts the camera where the view asks, framing what is shown.  The fixed
  // views are orthographic at the PNG preview's scale: the box's diagonal
  // fills 0.88 of the picture's shorter side.
  function placeCamera() {
    var box = shownBox();
    var centre = box.getCenter(new THREE.Vector3());
    var diagonal = Math.max(1e-6, box.getSize(new THREE.Vector3()).length());
    var s = size();
    controls.free.enabled = settings.view === 'free';
    controls.fixed.enabled = !controls.free.enabled;
    if (settings.view === 'free') {
      camera = perspective;
      var distance = diagonal / (2 * Math.tan(perspective.fov * Math.PI / 360)) * 1.1;
      var direction = new THREE.Vector3(0.45, -1, 0.5).normalize();
      perspective.position.copy(centre).addScaledVector(direction, distance);
      perspective.near = distance / 1000;
      perspective.far = distance * 100;
      controls.free.target.copy(centre);
      controls.free.update();
    } else {
      camera = orthographic;
      var view = fixedView(settings.view);
      var pixelsPerUnit = 0.88 * Math.min(s.width, s.height) / diagonal;
      orthographic.left = -s.width / 2 / pixelsPerUnit;
      orthographic.right = s.width / 2 / pixelsPerUnit;
      orthographic.top = s.height / 2 / pixelsPerUnit;
      orthographic.bottom = -s.height / 2 / pixelsPerUnit;
      orthographic.near = -100 * diagonal;
      orthographic.far = 100 * diagonal;
      orthographic.zoom = 1;
      orthographic.up.fromArray(view.up);
      orthographic.position.copy(centre).addScaledVector(new THREE.Vector3().fromArray(view.forward), -diagonal);
      controls.fixed.target.copy(centre);
      controls.fixed.update();
      orthographic.lookAt(centre);
    }
    resize();
  }

  function resize() {
    var s = size();
    renderer.setSize(s.width, s.height);
    perspective.aspect = s.width / s.height;
    perspective.updateProjectionMatrix();
    if (camera === orthographic) {
      var height = orthographic.top - orthographic.bottom;
      var width = height * s.width / s.height;
      var middle = (orthographic.left + orthographic.right) / 2;
      orthographic.left = middle - width / 2;
      orthographic.right = middle + width / 2;
    }
    orthographic.updateProjectionMatrix();
  }

  // --- the side panel ---

  function percent(value) { return value === null || value === undefined ? '-' : value.toFixed(2) + '%'; }
  function metres(v) { return v.map(function (x) { return +x.toPrecision(4); }).join(' x ') + ' m'; }
  function place(v) { return v.map(function (x) { return +x.toPrecision(4); }).join(', '); }
  function element(tag, text, className) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  document.getElementById('title').textContent = data.title;
  var objectChoice = document.getElementById('object');
  objects.forEach(function (item) {
    var option = element('option', item.number + ': ' + (item.data.object === null ? '(unnamed)' : item.data.object));
    option.value = String(item.number);
    objectChoice.appendChild(option);
  });
  if (!data.has_model) document.getElementById('scale-set').querySelector('label').hidden = true;

  var panels = objects.map(function (item) {
    var o = item.data;
    var panel = element('div', undefined, 'object');
    panel.appendChild(element('h2', item.number + ': ' + (o.object === null ? '(unnamed)' : o.object)));
    item.image = element('img', undefined, 'map');
    item.image.alt = 'the sculpt map';
    panel.appendChild(item.image);
    item.caption = element('div');
    panel.appendChild(item.caption);
    if (data.has_model) {
      panel.appendChild(element('div', 'prim size ' + metres(o.size)));
      panel.appendChild(element('div', 'position ' + place(o.position)));
    }
    var table = element('table');
    var head = element('tr');
    ['type', 'largest', 'rms', 'viewer'].forEach(function (h) { head.appendChild(element('th', h)); });
    table.appendChild(head);
    item.rows = {};
    o.prims.forEach(function (p) {
      var row = element('tr', undefined, p.type === o.best ? 'best' : '');
      row.appendChild(element('td', p.type + (p.type === o.best ? ' (best)' : '')));
      row.appendChild(element('td', p.viewer === 'refused' ? '-' : percent(p.largest)));
      row.appendChild(element('td', p.viewer === 'refused' ? '-' : percent(p.rms)));
      row.appendChild(element('td', p.viewer, p.viewer === 'refused' ? 'warning' : ''));
      table.appendChild(row);
      item.rows[p.type] = row;
    });
    panel.appendChild(table);
    item.notice = element('div', '', 'warning notice');
    panel.appendChild(item.notice);
    o.advice.forEach(function (line) { panel.appendChild(element('div', line, 'advice')); });
    document.getElementById('objects').appendChild(panel);
    return panel;
  });

  function showFigures() {
    objects.forEach(function (item, k) {
      panels[k].hidden = !shown(item);
      var prim = item.primShown, grid = item.grid, map = item.data.maps[prim.map];
      var source = 'data:image/png;base64,' + map.png;
      if (item.image.getAttribute('src') !== source) item.image.setAttribute('src', source);
      item.caption.textContent = (map.file ? map.file + ', ' : '') + map.width + ' x ' + map.height +
        ' pixels; as a ' + prim.type + ' at level ' + item.level + ': ' + (grid.t + 1) + ' x ' + (grid.s + 1) +
        ' vertices, ' + item.triangles + ' triangles';
      Object.keys(item.rows).forEach(function (type) {
        item.rows[type].style.outline = type === prim.type ? '1px solid #888' : '';
      });
      item.notice.textContent = grid.placeholder
        ? 'The viewer refuses this map and shows a placeholder sphere at every level but the lowest.' : '';
    });
  }

  function showSettings() {
    document.querySelectorAll('input[name=lod]').forEach(function (r) {
      r.checked = Number(r.value) === settings.lod;
      r.disabled = settings.byDistance;
    });
    document.querySelectorAll('input[name=show]').forEach(function (r) { r.checked = r.value === settings.show; });
    document.getElementById('by-distance').checked = settings.byDistance;
    document.getElementById('type').value = settings.type;
    document.getElementById('mirror').checked = settings.mirror;
    document.getElementById('invert').checked = settings.invert;
    document.getElementById('box').checked = settings.box;
    document.getElementById('object').value = String(settings.object);
    document.getElementById('scale').value = settings.scale;
    document.getElementById('scale-middle').textContent = +(settings.scale / 2).toPrecision(3) + '%';
    document.getElementById('scale-top').textContent = +settings.scale.toPrecision(3) + '%';
  }

  // --- the settings from the URL and the controls ---

  function flag(text) { return text === '1' || text === 'true' || text === 'yes' || text === 'on'; }

  // Reads #lod=2&type=torus&mirror=1&invert=1&show=prim&box=0&object=2&view=front&scale=5&distance=1;
  // what it does not know it leaves as it was.
  function readHash() {
    var text = window.location.hash.replace(/^#/, '');
    var before = settings.view + ' ' + settings.object + ' ' + settings.show;
    text.split('&').forEach(function (pair) {
      var at = pair.indexOf('=');
      var key = decodeURIComponent(at < 0 ? pair : pair.slice(0, at));
      var value = at < 0 ? '' : decodeURIComponent(pair.slice(at + 1));
      if (key === 'lod' && /^[0-3]$/.test(value)) settings.lod = Number(value);
      else if (key === 'type' && (value === 'best' || TYPES.indexOf(value) >= 0)) settings.type = value;
      else if (key === 'mirror') settings.mirror = flag(value);
      else if (key === 'invert') settings.invert = flag(value);
      else if (key === 'box') settings.box = flag(value);
      else if (key === 'distance') settings.byDistance = flag(value);
      else if (key === 'show' && /^(both|prim|model)$/.test(value)) settings.show = value;
      else if (key === 'view' && /^(free|front|side|top|turned)$/.test(value)) settings.view = value;
      else if (key === 'object' && (value === 'all' || (Number(value) >= 1 && Number(value) <= objects.length)))
        settings.object = value;
      else if (key === 'scale' && Number(value) > 0) settings.scale = Number(value);
    });
    return before !== settings.view + ' ' + settings.object + ' ' + settings.show;
  }

  // The settings back in the URL's hash, so that the address bar holds
  // what is shown, to keep or pass on; replacing it starts no hashchange.
  function writeHash() {
    var text = 'lod=' + settings.lod + '&type=' + settings.type + '&mirror=' + Number(settings.mirror) +
      '&invert=' + Number(settings.invert) + '&show=' + settings.show + '&box=' + Number(settings.box) +
      '&object=' + settings.object + '&view=' + settings.view + '&scale=' + settings.scale +
      '&distance=' + Number(settings.byDistance);
    if (window.location.hash !== '#' + text) {
      try {
        history.replaceState(null, '', '#' + text);
      } catch (e) {
        // A browser that keeps a file's address as it is: the page works the same.
      }
    }
  }

  document.querySelectorAll('input[name=lod]').forEach(function (r) {
    r.addEventListener('change', function () { settings.lod = Number(r.value); update(); });
  });
  document.querySelectorAll('input[name=show]').forEach(function (r) {
    r.addEventListener('change', function () { settings.show = r.value; update(); });
  });
  document.getElementById('by-distance').addEventListener('change', function (e) {
    settings.byDistance = e.target.checked; update();
  });
  // A select or a box sets the setting of its name and redraws.
  [['type', 'type', 'value'], ['mirror', 'mirror', 'checked'], ['invert', 'invert', 'checked'],
   ['box', 'box', 'checked']].forEach(function (control) {
    document.getElementById(control[0]).addEventListener('change', function (e) {
      settings[control[1]] = e.target[control[2]];
      update();
    });
  });
  document.getElementById('object').addEventListener('change', function (e) {
    settings.object = e.target.value; placeCamera(); update();
  });
  document.getElementById('scale').addEventListener('change', function (e) {
    if (Number(e.target.value) > 0) settings.scale = Number(e.target.value);
    update();
  });
  document.querySelectorAll('button[data-view]').forEach(function (b) {
    b.addEventListener('click', function () { settings.view = b.getAttribute('data-view'); placeCamera(); update(); });
  });
  [controls.free, controls.fixed].forEach(function (c) {
    c.addEventListener('change', function () {
      if (!c.enabled) return;
      if (settings.byDistance) update(); else render();
    });
  });
  // The top view looks down with the world's Y up the screen; turning away
  // from it, the camera takes Z up again, as the orbit controls reckon.
  controls.fixed.addEventListener('start', function () { orthographic.up.set(0, 0, 1); });
  window.addEventListener('resize', function () { resize(); render(); });
  window.addEventListener('hashchange', function () {
    if (readHash()) placeCamera();
    update();
  });

  readHash();
  placeCamera();
  update();
})();
