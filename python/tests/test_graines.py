"""Seeds from Python: a seeded call depends on its inputs and its seed alone, whatever
ran before it in the process, for the simulation and the zoom."""
import cascade
from cascade import _hote

# Law 1 over 1.5 x 1 with pulses from 0.1: 133 pulses for the seed 2024, an odd count,
# so that a call leaves a Gaussian value waiting when it starts without one, and the
# reverse: the same call twice in a row starts from both states.
LOI_1 = (1.5, 1, 0.1, 0.05, 1, [0, 0.1, 1], 2, 0)
AUTRE = (0.5, 1, 0.1, 0.05, 1, [-0.1, 0.2, 1], 7, 1, [0.5, 0.2, 0.3])
CADRE = ([0.25, 0.25, 0.5, 0.5], 0.025, 0.05, 0.2)


def octets(sorties):
    return [a.tobytes() for a in sorties]


def test_une_graine_fixe_toute_la_simulation(monkeypatch):
    monkeypatch.delenv("CASCADE_GRAINE", raising=False)
    a = cascade.simuler_cascade(*LOI_1, graine=2024)
    assert a[1].shape[1] % 2 == 1
    b = cascade.simuler_cascade(*LOI_1, graine=2024)
    cascade.simuler_cascade(*AUTRE)              # seeded by the clock
    cascade.simuler_cascade(*AUTRE, graine=43)
    c = cascade.simuler_cascade(*LOI_1, graine=2024)
    assert octets(b) == octets(a)
    assert octets(c) == octets(a)


def test_une_graine_fixe_tout_le_zoom(monkeypatch, capsys):
    monkeypatch.delenv("CASCADE_GRAINE", raising=False)
    _, T, Z = cascade.simuler_cascade(1, 1, 0.2, 0.05, 1, [0, 0.1, 1], 2, 0, graine=12)
    a = cascade.zoomer_cascade(*CADRE, T, Z, graine=31)
    assert capsys.readouterr().out == "nombre de points tires : 79\n"   # odd
    b = cascade.zoomer_cascade(*CADRE, T, Z, graine=31)
    cascade.zoomer_cascade(*CADRE, T, Z)
    cascade.zoomer_cascade([0.1, 0.1, 0.25, 0.25], 1 / 64, 0.02, 0.2, T, Z, graine=5)
    c = cascade.zoomer_cascade(*CADRE, T, Z, graine=31)
    assert octets(b) == octets(a)
    assert octets(c) == octets(a)


def test_apres_d_autres_appels_les_octets_d_un_plugin_neuf(monkeypatch):
    # The bytes of a seeded call after another call are those of a freshly loaded
    # plug-in, the state that the first call of an Octave session starts from.
    monkeypatch.delenv("CASCADE_GRAINE", raising=False)
    _hote.decharger("simuler_cascade")
    avant = cascade.simuler_cascade(*AUTRE, graine=43)
    assert avant[1].shape[1] % 2 == 1
    apres = cascade.simuler_cascade(*AUTRE, graine=45)
    _hote.decharger("simuler_cascade")
    neuve = cascade.simuler_cascade(*AUTRE, graine=45)
    assert octets(apres) == octets(neuve)


def test_appels_simultanes_de_plusieurs_fils(monkeypatch, capsys):
    # Simulations, windows and zooms from several Python threads at once, each with its
    # own seed, give the bytes of the same calls one after another: a call's seed is its
    # own, not the process environment's, and a seeded call draws from a generator of
    # its own, the calls without a seed of one plug-in taking turns on its state.
    from concurrent.futures import ThreadPoolExecutor

    monkeypatch.setenv("CASCADE_GRAINE", "7")  # the calls' own seeds take precedence
    _, T, Z = cascade.simuler_cascade(1, 1, 0.2, 0.05, 1, [0, 0.1, 1], 2, 0, graine=12)
    appels = [lambda g=g: cascade.simuler_cascade(*LOI_1, graine=g) for g in range(100, 112)]
    appels += [lambda g=g: cascade.zoomer_cascade(*CADRE, T, Z, graine=g, silencieux=True)
               for g in range(200, 212)]
    appels += [lambda g=g: cascade.simuler_fenetre([2, 3, 5, 4], g, *LOI_1)
               for g in range(300, 312)]
    seuls = [octets(appel()) for appel in appels]
    with ThreadPoolExecutor(max_workers=4) as fils:
        ensemble = list(fils.map(lambda appel: octets(appel()), appels))
    assert ensemble == seuls
    assert len({tuple(o) for o in seuls}) == len(seuls)


def test_fenetres_simultanees_sans_prendre_de_tour(monkeypatch):
    # A window carries its seed as an input and shares nothing of its module: two
    # windows from two Python threads at once give the bytes of the same windows one
    # after another, and no call of the window's module takes a turn on it, while a call
    # of a plug-in that shares its generator does.
    import threading

    monkeypatch.delenv("CASCADE_GRAINE", raising=False)
    fenetres = [([2, 3, 5, 4], 300), ([1, 1, 20, 12], 301)]
    tours = _hote.tours("simuler_fenetre")
    seules = [octets(cascade.simuler_fenetre(f, g, *LOI_1)) for f, g in fenetres]
    ensemble = [None, None]
    depart = threading.Barrier(2)

    def calculer(k):
        depart.wait()
        f, g = fenetres[k]
        ensemble[k] = octets(cascade.simuler_fenetre(f, g, *LOI_1))

    fils = [threading.Thread(target=calculer, args=(k,)) for k in range(2)]
    for f in fils:
        f.start()
    for f in fils:
        f.join()
    assert ensemble == seules
    assert seules[0] != seules[1]
    assert _hote.tours("simuler_fenetre") == tours
    tours_theorie = _hote.tours("theorie_cascade")
    cascade.theorie_cascade(1, 1, 0.05, 1 / 32, 1, [0, 0.1, 1], 2, 0, [], [1, 2], 4)
    assert _hote.tours("theorie_cascade") == tours_theorie + 1
