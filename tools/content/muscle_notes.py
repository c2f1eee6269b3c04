# Palpation and clinical notes of the muscles, written by hand for the muscle pages' Clinical
# tab: muscle id -> {"palpation": ..., "clinical": ...}. A text given with the record itself in
# muscles_data.py wins over the one here. Where a muscle lies too deep to be felt, the
# palpation text says so and where it can be reached at best.
N = {}


def note(id, palpation=None, clinical=None):
    N[id] = {k: v for k, v in (("palpation", palpation), ("clinical", clinical)) if v}


# --- shoulder girdle and shoulder
note("trapezius")
note("levator_scapulae",
     "In the floor of the posterior triangle of the neck, just in front of the upper trapezius; it tightens with a gentle shrug.",
     "A common seat of neck and shoulder tension; a tender point near its attachment at the superior angle of the scapula is often felt in stiff necks.")
note("rhomboid_major",
     "Between the medial border of the scapula and the thoracic spinous processes, under the trapezius; squeeze the shoulder blades together with the hand behind the back.",
     "Weakness from a dorsal scapular nerve lesion lets the medial border of the scapula drift away from the spine.")
note("rhomboid_minor",
     "Just above rhomboid major, level with the root of the spine of the scapula, felt through the trapezius when the scapula is retracted.",
     "Injured together with rhomboid major when the dorsal scapular nerve is trapped in the scalenus medius.")
note("serratus_anterior",
     "Its digitations interlock with those of the external oblique on the side of the chest below the axilla; push forwards against a wall.")
note("pectoralis_minor",
     "Hard to feel under pectoralis major; press up towards the coracoid process through the front wall of the axilla while the shoulder is drawn forwards.",
     "A short pectoralis minor tilts the scapula forwards; the brachial plexus and axillary vessels pass beneath it and can be compressed there.")
note("subclavius",
     "Lies under the clavicle and cannot be felt as a separate muscle.",
     "Cushions the subclavian vessels and the brachial plexus when the clavicle is broken.")
note("pectoralis_major",
     clinical="Rupture near its humeral insertion, usually during a heavy bench press, leaves a bruised, flattened front wall of the axilla.")
note("supraspinatus",
     "In the supraspinous fossa through the trapezius; its tendon can be felt just below the front edge of the acromion with the arm behind the back.")
note("infraspinatus",
     "Below the spine of the scapula, in the part of the infraspinous fossa not covered by the deltoid and trapezius; it hardens on resisted external rotation.",
     "Wasting below the scapular spine points to a suprascapular nerve lesion, for example at the spinoglenoid notch in overhead athletes.")
note("teres_minor",
     "Along the upper lateral border of the scapula, just above teres major, under the back of the deltoid; resisted external rotation tightens it.",
     "Its tendon is part of the rotator cuff; it is spared in many cuff tears and keeps some external rotation.")
note("subscapularis",
     "Mostly out of reach on the front of the scapula; part of it can be felt deep in the back wall of the axilla with the arm relaxed.",
     "A torn subscapularis weakens internal rotation; the lift-off and belly-press tests check it.")
note("teres_major",
     "Forms the lower edge of the back wall of the axilla with latissimus dorsi; press the arm down against resistance and feel it at the inferior angle of the scapula.",
     "Its lower border marks where the axillary artery becomes the brachial artery.")
# --- arm
note("coracobrachialis",
     "A thin round bundle high on the medial arm when the arm is flexed and adducted against resistance; the brachial pulse is felt along its medial edge.",
     "The musculocutaneous nerve passes through it and can be compressed there in weight training.")
note("brachialis",
     "On either side of the lower biceps, mostly on the lateral side, when the elbow is flexed with the forearm pronated.",
     "A large bleed in it after an elbow injury may calcify (myositis ossificans) and limit elbow movement.")
note("triceps_brachii",
     clinical="Radial nerve injury in the spiral groove of the humerus often spares the triceps, because its nerves leave the radial nerve higher up.")
note("anconeus",
     "A small triangle between the lateral epicondyle and the olecranon at the back of the elbow; it tightens as the elbow straightens.",
     "A local source of pain at the back of the lateral elbow, sometimes confused with tennis elbow.")
# --- forearm, anterior
note("pronator_teres",
     "Forms the medial edge of the cubital fossa; pronate the forearm against resistance with the elbow partly bent and feel it below the medial epicondyle.")
note("flexor_carpi_radialis",
     "Its tendon is the prominent one on the radial side of the front of the wrist when the wrist flexes against resistance; the radial pulse lies just lateral to it.",
     "Its tendon guides the surgeon to the scaphoid and the radial artery at the wrist.")
note("palmaris_longus",
     "Its thin tendon stands out in the middle of the front of the wrist when the thumb and little finger are pressed together and the wrist is flexed.")
note("flexor_carpi_ulnaris",
     "Its tendon runs to the pisiform on the ulnar side of the front of the wrist; flex and adduct the wrist against resistance.",
     "The ulnar nerve enters the forearm between its two heads and can be compressed there (cubital tunnel syndrome).")
note("flexor_digitorum_superficialis",
     "In the middle of the front of the forearm; its tendons move under the skin above the wrist as the fingers flex one at a time.",
     "Tested by holding the other fingers straight and asking the patient to bend one finger at the middle joint.")
note("flexor_digitorum_profundus",
     "Lies deep along the front of the ulna; felt through the ulnar side of the forearm when the fingertips flex with the middle joints held straight.",
     "Avulsion of its tendon from the distal phalanx (jersey finger), most often of the ring finger, leaves the fingertip unable to bend.")
note("flexor_pollicis_longus",
     "Too deep to feel in the forearm; its tendon can be felt in the thumb's web as the tip of the thumb bends against resistance.",
     "An anterior interosseous nerve lesion weakens it and deep flexion of the index finger, so the patient cannot make a round OK sign.")
note("pronator_quadratus",
     "Lies deep to the flexor tendons just above the wrist and cannot be felt apart from them.",
     "Its fat pad is displaced on X-ray when the distal radius is fractured, a sign of a hidden fracture.")
# --- forearm, posterior
note("brachioradialis",
     "Stands out on the lateral side of the forearm when the elbow is flexed against resistance with the forearm halfway between pronation and supination.",
     "Its reflex, tapped just above the wrist, tests the C5 and C6 roots.")
note("extensor_carpi_radialis_longus",
     "Just behind brachioradialis at the lateral elbow; make a fist and extend the wrist towards the thumb side.",
     "Its tendon is sometimes moved to restore wrist and finger movements after nerve injuries.")
note("extensor_carpi_radialis_brevis",
     "Below the longus on the back of the lateral forearm, felt as the wrist extends against resistance; its tendon runs to the base of the third metacarpal.")
note("extensor_digitorum",
     "In the middle of the back of the forearm; its tendons stand out on the back of the hand when the fingers are straightened.",
     "A mallet finger is a tear of its insertion at the base of the distal phalanx; a tear of its central slip over the middle joint leads to a boutonniere deformity.")
note("extensor_digiti_minimi",
     "A thin muscle on the ulnar side of extensor digitorum; its tendon is felt over the back of the fifth metacarpal as the little finger straightens.",
     "In rheumatoid arthritis its tendon may rub through over the head of the ulna, and the little finger can no longer be straightened.")
note("extensor_carpi_ulnaris",
     "Along the back of the ulna; its tendon is felt in the groove beside the ulnar head when the wrist extends and deviates towards the little finger.",
     "Its tendon can slip out of its groove with wrist rotation, a cause of painful clicking on the ulnar side of the wrist.")
note("supinator",
     "Lies deep around the upper radius under the extensors; firm pressure just below and in front of the lateral epicondyle reaches it as the palm turns up against resistance with the elbow straight.")
note("abductor_pollicis_longus",
     "Its tendon forms the front border of the anatomical snuffbox, felt at the base of the thumb when the thumb is pulled away from the palm.")
note("extensor_pollicis_brevis",
     "Its tendon lies with that of abductor pollicis longus at the front of the anatomical snuffbox when the thumb is straightened.",
     "Shares the first extensor compartment with abductor pollicis longus; both are painful in de Quervain tenosynovitis (Finkelstein test).")
note("extensor_pollicis_longus",
     "Its tendon forms the back border of the anatomical snuffbox, felt when the thumb is lifted backwards off the table.",
     "May rupture weeks after a distal radius fracture, where it turns around the dorsal tubercle of the radius.")
note("extensor_indicis",
     "Its tendon lies on the ulnar side of the extensor digitorum tendon to the index finger and tightens when the index finger points with the other fingers curled.",
     "A spare tendon often moved to replace a ruptured extensor pollicis longus.")
# --- hand
note("abductor_pollicis_brevis",
     "The most superficial muscle of the thenar eminence, on its radial side; it hardens as the thumb is lifted up from the palm against resistance.")
note("flexor_pollicis_brevis",
     "In the thenar eminence, on the ulnar side of abductor pollicis brevis; it tightens as the thumb bends across the palm at its knuckle.",
     "Supplied by both the median and the ulnar nerve in many people, so thumb flexion may persist after a median nerve injury.")
note("opponens_pollicis",
     "Lies deep in the thenar eminence and is felt along the first metacarpal when the thumb tip is pressed firmly against the little fingertip.",
     "Thenar wasting and weak opposition are late signs of carpal tunnel syndrome.")
note("adductor_pollicis",
     "Felt in the web between thumb and index finger as a paper is gripped between the thumb and the side of the index finger.")
note("abductor_digiti_minimi_hand",
     "Along the ulnar edge of the hypothenar eminence; spread the little finger away from the ring finger against resistance.",
     "Wasting of the hypothenar eminence with a weak little finger points to an ulnar nerve lesion at the wrist or elbow.")
note("flexor_digiti_minimi_brevis_hand",
     "In the hypothenar eminence beside abductor digiti minimi, felt as the little finger bends at its knuckle.",
     "Can be compressed with the deep branch of the ulnar nerve in Guyon's canal, for example by long-distance cycling.")
note("opponens_digiti_minimi_hand",
     "Lies deepest in the hypothenar eminence along the fifth metacarpal; cupping the palm makes it firm.",
     "Weak cupping of the palm is part of the picture of an ulnar nerve lesion.")
note("lumbricals_hand",
     "Too small and deep to feel apart from the flexor tendons in the palm.",
     "With the interossei they bend the knuckles while straightening the finger joints; losing them gives the claw hand of a low ulnar nerve lesion in the ring and little fingers.")
note("dorsal_interossei_hand",
     "The first dorsal interosseous is felt as a firm bulge in the web between thumb and index finger when the index finger is moved away from the middle finger against resistance.",
     "Wasting of the first dorsal interosseous is an early visible sign of ulnar nerve damage; they are tested by spreading the fingers against resistance.")
note("palmar_interossei_hand",
     "Lie between the metacarpals on the palm side and cannot be felt apart from the other palm muscles.",
     "Holding a card between two straightened fingers against a pull tests them; weakness points to an ulnar nerve lesion.")
# --- hip and gluteal region
note("iliacus",
     "Deep in the iliac fossa; part of it can be felt just inside the anterior superior iliac spine with the hip slightly flexed and the abdomen relaxed.",
     "A bleed into the iliacus, for example in haemophilia or on anticoagulants, can compress the femoral nerve and weaken knee extension.")
note("psoas_major",
     "Deep in the abdomen beside the lumbar spine; with the abdomen relaxed it can be pressed through the wall lateral to the rectus sheath as the hip flexes gently.",
     "A psoas abscess tracks down its sheath into the groin; an irritated psoas makes hip extension painful (the psoas sign of appendicitis).")
note("gluteus_maximus",
     clinical="When weak, the trunk lurches backwards at each heel strike to keep the hip from folding forwards (gluteus maximus gait).")
note("gluteus_medius",
     "Between the iliac crest and the greater trochanter, above and in front of gluteus maximus; it hardens under the fingers when standing on one leg.")
note("gluteus_minimus",
     "Lies under gluteus medius and cannot be felt apart from it.",
     "Tears of its tendon and of gluteus medius at the greater trochanter cause pain on the side of the hip, worse lying on that side.")
note("tensor_fasciae_latae",
     "Just below and behind the anterior superior iliac spine; it stands out as the hip flexes and turns in against resistance.",
     "Pulls on the iliotibial tract; a tight tract rubbing over the lateral femoral condyle gives lateral knee pain in runners.")
note("piriformis",
     "Too deep to feel directly; deep pressure through gluteus maximus midway between the sacrum and the greater trochanter reaches it.")
note("gemellus_superior",
     "Too deep to feel; it lies under gluteus maximus just above the tendon of obturator internus.",
     "Part of the short lateral rotator group cut or repaired in the posterior approach to hip replacement.")
note("obturator_internus",
     "Its pelvic part can be reached only by an internal examination, on the side wall of the pelvis.",
     "Spasm or tenderness of it is one cause of deep buttock and pelvic pain; its tendon is repaired after a posterior hip approach.")
note("gemellus_inferior",
     "Too deep to feel; it lies under gluteus maximus just below the tendon of obturator internus.",
     "Steadies the head of the femur in the acetabulum with the other short lateral rotators.")
note("quadratus_femoris",
     "Too deep to feel; it lies between the ischial tuberosity and the back of the greater trochanter.",
     "Can be pinched between the ischium and the lesser trochanter (ischiofemoral impingement), a cause of deep buttock pain.")
note("obturator_externus",
     "Lies deep in the upper medial thigh and cannot be felt.",
     "Its tendon lies in a groove on the back of the femoral neck; the medial circumflex femoral artery, the main supply of the femoral head, runs near it.")
# --- thigh
note("sartorius",
     "The strap that runs from the anterior superior iliac spine across the front of the thigh to the medial knee; it stands out when the heel is slid up the opposite shin.",
     "Forms the lateral border of the femoral triangle; its tendon is part of the pes anserinus, where bursitis gives pain below the medial knee.")
note("rectus_femoris",
     clinical="Strains near its origin happen in kicking and sprinting; its direct tendon can avulse from the anterior inferior iliac spine in adolescents.")
note("vastus_lateralis",
     "The large bulk on the outer front of the thigh, best felt when the knee is straightened against resistance.",
     "The usual site for intramuscular injections in infants and for muscle biopsy.")
note("vastus_medialis",
     "The teardrop bulge above and inside the patella when the knee is locked straight.",
     "Its lowest fibres pull the patella medially; early wasting after knee injury or surgery shows as a flattening of the teardrop.")
note("vastus_intermedius",
     "Lies under rectus femoris and cannot be felt apart from the other parts of quadriceps.",
     "A direct blow to the front of the thigh bruises it against the femur (a dead leg); a large bleed may calcify.")
note("pectineus",
     "In the floor of the femoral triangle, just below the inguinal ligament and lateral to adductor longus, when the thigh is adducted against resistance.",
     "Forms part of the floor of the femoral triangle, behind the femoral vessels; it can be strained in groin injuries.")
note("adductor_longus",
     "Its tendon is the firm cord felt at the pubic bone in the groin when the thighs are pressed together.")
note("adductor_brevis",
     "Lies under pectineus and adductor longus and cannot be felt apart from them.",
     "The anterior branch of the obturator nerve runs in front of it, the posterior branch behind; nerve blocks aim at this plane.")
note("adductor_magnus",
     "The bulk of the inner back of the thigh, behind gracilis and adductor longus; the adductor tubercle above the medial femoral condyle can be felt where its tendon ends.",
     "Its hamstring part is supplied by the tibial part of the sciatic nerve; the femoral vessels pass through the adductor hiatus in its tendon to the back of the knee.")
note("adductor_minimus",
     "Lies deep in the upper medial thigh and cannot be felt apart from adductor magnus.",
     "The upper part of adductor magnus, often described with it.")
note("gracilis",
     "The most medial muscle of the thigh; its tendon is felt behind sartorius at the inner knee when the knee bends against resistance.",
     "Its tendon is often taken, with semitendinosus, to rebuild a torn anterior cruciate ligament.")
note("biceps_femoris",
     "Its tendon is the lateral cord at the back of the knee, running to the head of the fibula, felt when the knee bends against resistance.")
note("semitendinosus",
     "Its long round tendon is the most prominent cord on the medial side of the back of the knee when the knee bends against resistance.",
     "Its tendon is a common graft for anterior cruciate ligament reconstruction; strains are less frequent than in biceps femoris.")
note("semimembranosus",
     "Deep to semitendinosus; felt on either side of that tendon at the back of the medial knee.",
     "A fluid-filled bursa between it and the medial head of gastrocnemius can swell into a popliteal (Baker's) cyst.")
# --- leg
note("tibialis_anterior",
     "Just lateral to the sharp front edge of the tibia; its tendon stands out in front of the ankle when the foot is lifted and turned in.")
note("extensor_hallucis_longus",
     "Its tendon stands out on the top of the foot and over the big toe when the toe is lifted against resistance.",
     "Weakness lifting the big toe is an early sign of an L5 root lesion; the dorsalis pedis pulse lies just lateral to its tendon.")
note("extensor_digitorum_longus",
     "On the front of the leg lateral to tibialis anterior; its four tendons fan out on the top of the foot when the toes are lifted.",
     "Swells and aches in an anterior compartment syndrome together with the other muscles of the compartment.")
note("fibularis_tertius",
     "Its tendon is the most lateral one in front of the ankle, running to the base of the fifth metatarsal; it is absent in some people.",
     "Helps to lift and evert the foot; its absence seldom causes any trouble.")
note("fibularis_longus",
     "Along the upper lateral leg over the fibula; its tendon passes behind the lateral malleolus and can be felt there when the foot turns out.")
note("fibularis_brevis",
     "Lower on the lateral leg under fibularis longus; its tendon is felt running to the tuberosity of the fifth metatarsal when the foot everts.",
     "A sudden inversion can pull off its insertion with a fragment of the fifth metatarsal base; its tendon can split where it rubs on the fibula.")
note("gastrocnemius",
     clinical="A sudden tear of its medial head at the junction with the tendon (tennis leg) gives sharp calf pain when pushing off.")
note("plantaris",
     "A small muscle behind the lateral knee that cannot be felt apart from the lateral head of gastrocnemius; it is absent in some people.",
     "Its long thin tendon is used as a graft; a rupture can mimic a calf tear.")
note("soleus",
     "On either side of the lower gastrocnemius, best felt with the knee bent while rising on the toes.",
     "The main pump that returns venous blood from the leg; deep vein thrombosis often starts in its venous sinuses.")
note("popliteus",
     "Lies deep on the back of the knee joint; only its tendon near the lateral femoral condyle can be pressed with the knee bent to a right angle.",
     "It unlocks the fully straightened knee; its tendon can be inflamed in downhill running.")
note("flexor_digitorum_longus",
     "Deep in the calf; its tendon is felt behind the medial malleolus, just behind that of tibialis posterior, when the toes curl.",
     "Its tendon is transferred to support the arch when the tibialis posterior tendon has failed.")
note("flexor_hallucis_longus",
     "Deep in the calf; its tendon can be pressed between the medial malleolus and the calcaneal tendon as the big toe bends against resistance.",
     "Its tendon is irritated behind the ankle in ballet dancers who work on the tips of their toes.")
note("tibialis_posterior",
     "Its tendon is the first behind the medial malleolus, felt as the foot points down and turns in against resistance.")
# --- foot
note("extensor_hallucis_brevis",
     "A small soft bulge on the top of the foot in front of the lateral malleolus, felt as the big toe lifts.",
     "Sits with extensor digitorum brevis; the bulge is sometimes mistaken for a swelling or a ganglion.")
note("abductor_hallucis",
     "Along the medial edge of the sole, from the heel to the big toe, when the big toe is drawn away from the second toe.",
     "The tibial nerve and its plantar branches pass under it, where they can be compressed in tarsal tunnel syndrome.")
note("flexor_digitorum_brevis",
     "In the middle of the sole under the plantar aponeurosis when the toes curl against resistance.",
     "Lies just above the plantar fascia; it is tender with it in plantar heel pain.")
note("abductor_digiti_minimi_foot",
     "Along the lateral edge of the sole from the heel to the little toe.",
     "The first branch of the lateral plantar nerve runs to it and can be trapped near the heel, a cause of persistent heel pain.")
note("flexor_accessorius",
     "Lies deep in the heel part of the sole under flexor digitorum brevis and cannot be felt.",
     "Straightens the pull of flexor digitorum longus so the toes curl straight back rather than towards the big toe.")
note("lumbricals_foot",
     "Too small and deep to feel in the sole.",
     "Flex the toes at the base and straighten them at the other joints; when weak, claw and hammer toes develop.")
note("flexor_hallucis_brevis",
     "Under the head of the first metatarsal on the sole when the big toe bends at its base.",
     "Its two tendons hold the sesamoid bones of the big toe, which can be bruised or fractured in runners and dancers.")
note("adductor_hallucis",
     "Lies deep in the sole under the long flexor tendons and cannot be felt apart from them.",
     "Its pull on the big toe plays a part in the drift of the toe towards the others in hallux valgus.")
note("flexor_digiti_minimi_brevis_foot",
     "Under the fifth metatarsal on the lateral sole as the little toe bends.",
     "Supplied by the lateral plantar nerve with most of the small muscles of the sole.")
note("opponens_digiti_minimi_foot",
     "Too small to feel apart from flexor digiti minimi brevis; it is absent in many people.",
     "Draws the fifth metatarsal towards the sole; it is often counted as part of flexor digiti minimi brevis.")
note("plantar_interossei",
     "Lie between the metatarsals on the sole side and cannot be felt.",
     "Draw the third to fifth toes towards the second; with the other small muscles they keep the toes straight on the ground.")
# --- back and back of the neck
note("splenius_capitis",
     "In the floor of the posterior triangle, between the upper sternocleidomastoid and trapezius, when the head turns to the same side against resistance.",
     "Often strained in whiplash injuries with the other posterior neck muscles.")
note("splenius_cervicis",
     "Lies under trapezius and the rhomboids and cannot be felt apart from splenius capitis.",
     "Extends the neck and turns it to the same side; it is strained in whiplash injuries with splenius capitis.")
note("iliocostalis",
     "Forms the lateral part of the long muscle column beside the lumbar spine, felt when lying face down and lifting the chest.",
     "Protective spasm of the erector spinae makes the lower back stiff and tender in acute low back pain.")
note("longissimus",
     "Part of the thick column felt two finger widths from the lumbar spinous processes, hardening as the trunk straightens from a stoop.",
     "Spasm on one side can tilt the trunk in acute low back pain; it eases as normal movement returns.")
note("longissimus_capitis",
     "Lies deep to splenius capitis and sternocleidomastoid and cannot be felt on its own.",
     "Extends and turns the head; it shares in the stiffness after a neck sprain.")
note("spinalis",
     "The narrow strip right beside the thoracic spinous processes, felt as the back arches.",
     "The most medial and smallest column of erector spinae, seldom hurt on its own.")
note("semispinalis_capitis",
     "The thick vertical columns either side of the midline at the back of the neck, under the upper trapezius.",
     "The greater occipital nerve pierces it on its way to the scalp and can be irritated there, a cause of headache at the back of the head.")
note("semispinalis",
     "Lies under the erector spinae and cannot be felt apart from them.",
     "Steadies the thoracic spine; it is seldom the seat of symptoms on its own.")
note("rotatores",
     "Lie in the groove between spinous and transverse processes, deepest of the back muscles, and cannot be felt.",
     "Rich in muscle spindles, they seem to sense the position of each vertebra more than they move it.")
note("interspinales",
     "Lie between neighbouring spinous processes under the supraspinous ligament and cannot be felt apart from it.",
     "Small segmental stabilisers; they are cut or lifted in surgery through the back of the spine.")
note("intertransversarii",
     "Lie between transverse processes deep in the loin and cannot be felt.",
     "Bend the spine to the side segment by segment and help to hold its posture.")
note("rectus_capitis_posterior_major",
     "Lies deep below the occiput under semispinalis capitis and cannot be felt on its own.",
     "Forms a side of the suboccipital triangle, where the vertebral artery and the suboccipital nerve lie; tension here is linked to headaches.")
note("rectus_capitis_posterior_minor",
     "Lies deep below the occiput beside the midline and cannot be felt on its own.",
     "Connected to the dura mater at the back of the skull; this link is one proposed source of neck-related headache.")
note("obliquus_capitis_superior",
     "Lies deep behind the atlas and cannot be felt apart from the muscles over it.",
     "Forms the upper lateral side of the suboccipital triangle.")
note("obliquus_capitis_inferior",
     "Lies deep between the axis and the atlas; deep pressure below the back of the skull, off the midline, reaches its area.",
     "Forms the lower side of the suboccipital triangle; the greater occipital nerve winds around its lower border.")
note("iliocostalis_cervicis",
     "Lies under the upper trapezius and levator scapulae and cannot be felt on its own.",
     "The neck part of the iliocostalis column; it shares in neck stiffness with the other erector muscles.")
note("longissimus_cervicis",
     "Lies deep in the back of the lower neck and cannot be felt on its own.",
     "Extends and side-bends the lower neck; strained with its neighbours in neck sprains.")
note("spinalis_cervicis",
     "Lies beside the lower cervical spinous processes under the trapezius; often small or absent.",
     "Seldom the seat of symptoms on its own.")
note("semispinalis_cervicis",
     "Lies under semispinalis capitis and cannot be felt on its own.",
     "Its attachment to the large spinous process of the axis is kept when possible in neck surgery, to keep the neck's curve.")
note("rotatores_cervicis",
     "Lie deepest between the cervical vertebrae and cannot be felt.",
     "Sense and fine-tune the position of each cervical vertebra.")
note("interspinales_cervicis",
     "Lie in pairs between the cervical spinous processes deep to the ligamentum nuchae and cannot be felt.",
     "Small segmental extensors of the neck.")
note("intertransversarii_cervicis",
     "Lie between the cervical transverse processes deep in the neck and cannot be felt.",
     "The cervical spinal nerves leave between their front and back parts.")
note("serratus_posterior_superior",
     "Lies under the rhomboids and cannot be felt on its own.",
     "A thin sheet once thought to lift the upper ribs; its role in breathing is small.")
note("serratus_posterior_inferior",
     "Lies under latissimus dorsi at the back of the lower ribs and cannot be felt on its own.",
     "Holds the lower ribs down against the pull of the diaphragm; its role in breathing is small.")
note("levatores_costarum",
     "Lie under the erector spinae at the back of the ribs and cannot be felt.",
     "Small lifters of the ribs that also bend and turn the spine a little.")
# --- thorax, neck and pelvis
note("transversus_thoracis",
     "Lies on the inner surface of the front chest wall and cannot be felt.",
     "Pulls the costal cartilages down in forced breathing out; the internal thoracic vessels run in front of it.")
note("rectus_capitis_anterior",
     "Lies deep in front of the atlas behind the pharynx and cannot be felt.",
     "A small flexor of the head that steadies the joint between skull and atlas.")
note("rectus_capitis_lateralis",
     "Lies deep beside the atlas behind the jugular foramen and cannot be felt.",
     "Lies just behind the internal jugular vein at the base of the skull, a landmark in surgery of this region.")
note("longus_capitis",
     "Lies in front of the upper cervical spine behind the pharynx and cannot be felt from the outside.",
     "Bends the head and upper neck forwards; it is strained with longus colli when the head is thrown back in a whiplash injury.")
note("longus_colli",
     "Lies on the front of the cervical vertebral bodies behind the trachea and oesophagus; it cannot be felt.",
     "Calcium deposits in its upper tendon in front of C1 and C2 give sudden neck pain and pain on swallowing; it is moved aside in surgery through the front of the neck.")
note("coccygeus",
     "Reached only by an internal examination, on the side wall of the pelvis near the coccyx.",
     "Tension or spasm in it and in levator ani is one cause of pain around the coccyx.")
note("levator_ani",
     "Reached only by an internal examination; it tightens as the pelvic floor is drawn up.")
note("external_anal_sphincter",
     "Felt as a ring of firm muscle around the anal canal on a rectal examination, tightening when asked to squeeze.",
     "Can be torn in childbirth; a tear that is not repaired can lead to faecal incontinence.")
# --- orbit
note("levator_palpebrae_superioris",
     "Lies in the orbit above the eye and cannot be felt; its action is seen as the upper eyelid lifts.")
note("superior_rectus",
     "Lies in the orbit and cannot be felt; tested by looking up and out.",
     "Paralysed in an oculomotor nerve palsy, which leaves the eye turned down and out.")
note("inferior_rectus",
     "Lies in the orbit and cannot be felt; tested by looking down and out.",
     "Can be trapped in a fracture of the orbital floor, so the eye cannot look up and the patient sees double.")
note("medial_rectus",
     "Lies in the orbit and cannot be felt; tested by looking towards the nose.",
     "Weakness lets the eye drift outwards; with the lateral rectus it is one of the muscles most often moved in squint surgery.")
note("lateral_rectus",
     "Lies in the orbit and cannot be felt; tested by looking towards the ear.")
note("superior_oblique",
     "Lies in the orbit and cannot be felt; its tendon runs through the trochlea at the upper inner corner of the orbit.",
     "A trochlear nerve palsy makes the eye drift up, with double vision worst when looking down, as on stairs; the head tilts away to help.")
note("inferior_oblique",
     "Lies under the eyeball near the front of the orbit floor and cannot be felt.",
     "Tested by looking up with the eye turned in; overaction of it is a common form of childhood squint.")
# --- front of the neck
note("platysma",
     "The thin sheet that stands out in ridges down the front of the neck when the corners of the mouth are pulled down and the teeth clenched.",
     "Lies just under the skin of the neck; it is closed as its own layer when a neck wound or incision is sewn up so the scar lies flat.")
note("scalenus_anterior",
     "Deep above the clavicle behind the sternocleidomastoid; felt with deep gentle pressure as a breath is taken in sharply.")
note("scalenus_medius",
     "Felt above the clavicle behind the anterior scalene, in the floor of the posterior triangle, as a sharp breath is taken.",
     "The dorsal scapular and long thoracic nerves pass through it and can be irritated there.")
note("scalenus_posterior",
     "Lies behind scalenus medius deep in the lower posterior triangle and cannot be felt on its own.",
     "Helps to lift the second rib in forced breathing in.")
note("digastric",
     "Its anterior belly is felt under the chin beside the midline when the mouth opens against resistance.",
     "Its two bellies and the mandible outline the submandibular triangle, where the submandibular gland and lymph nodes are felt.")
note("stylohyoid",
     "Lies with the posterior belly of digastric behind the angle of the mandible and cannot be felt on its own.",
     "Split by the digastric tendon; it lifts the hyoid and draws it back when swallowing.")
note("mylohyoid",
     "Forms the floor of the mouth; felt between a finger under the tongue and one under the chin when swallowing.",
     "An infection of the floor of the mouth can spread above and below it (Ludwig's angina) and threaten the airway.")
note("geniohyoid",
     "Lies above mylohyoid in the floor of the mouth and cannot be felt on its own.",
     "Pulls the hyoid forwards, widening the pharynx as food is swallowed.")
note("sternohyoid",
     "A flat strap beside the midline of the lower neck; felt as the hyoid is pulled down after swallowing.",
     "One of the strap muscles moved aside or divided to reach the thyroid gland.")
note("sternothyroid",
     "Lies under sternohyoid over the thyroid gland and cannot be felt on its own.",
     "Lies directly on the thyroid gland; its attachment to the thyroid cartilage keeps an enlarging goitre from spreading upwards.")
note("thyrohyoid",
     "Lies between the thyroid cartilage and the hyoid beside the midline; felt as a thin sheet when swallowing.",
     "Lifts the larynx when the hyoid is fixed; it is the upward continuation of sternothyroid.")
note("omohyoid",
     "Its lower belly may be seen crossing the lower posterior triangle in thin people when speaking or swallowing.",
     "A landmark in neck surgery: its intermediate tendon crosses the internal jugular vein beside the lymph node that drains much of the tongue.")
# --- tongue and palate
note("genioglossus",
     "Felt in the floor of the mouth either side of the frenulum when the tongue is pushed out.")
note("hyoglossus",
     "Lies in the side of the tongue and cannot be felt on its own.",
     "The lingual artery runs deep to it and the hypoglossal and lingual nerves on its surface, a landmark in surgery of the floor of the mouth.")
note("levator_veli_palatini",
     "Cannot be felt; its action is seen as the soft palate rises when saying 'ah'.",
     "A vagus nerve lesion leaves the palate flat on one side and pulls the uvula towards the healthy side.")
note("tensor_veli_palatini",
     "Cannot be felt; it tightens the soft palate and opens the auditory tube when yawning or swallowing.",
     "When it works poorly, as in children with a cleft palate, the middle ear is not aired and glue ear follows.")
note("musculus_uvulae",
     "Cannot be felt; it shortens and lifts the uvula.",
     "Weak on one side in a vagus nerve lesion, so the uvula points to the healthy side.")
note("palatopharyngeus",
     "Forms the back pillar of the fauces, seen behind the tonsil when the mouth is open.",
     "Tightened or moved in surgery for snoring and sleep apnoea.")
# --- pharynx and larynx
note("superior_pharyngeal_constrictor",
     "Cannot be felt from outside; it forms the upper side walls of the pharynx behind the tonsils.",
     "The gap above its upper edge lets the auditory tube and levator veli palatini reach the pharynx.")
note("middle_pharyngeal_constrictor",
     "Cannot be felt apart from the pharynx; it lies behind the hyoid bone.",
     "Takes part in the wave of contraction that drives food down; its loss after a stroke brings on choking.")
note("inferior_pharyngeal_constrictor",
     "Cannot be felt apart from the larynx around which it runs.",
     "A weak area between its two parts (Killian's dehiscence) is where a pharyngeal pouch (Zenker's diverticulum) forms.")
note("stylopharyngeus",
     "Cannot be felt; it lifts and widens the pharynx when swallowing.",
     "The only muscle supplied by the glossopharyngeal nerve, which is tested by the gag reflex.")
note("salpingopharyngeus",
     "Cannot be felt; it raises the pharynx when swallowing.",
     "Its fold runs down from the opening of the auditory tube; it helps open the tube when swallowing.")
note("cricothyroid",
     "Felt in the neck over the gap between the thyroid and cricoid cartilages as a high note is sung.")
note("posterior_crico_arytenoid",
     "Lies on the back of the cricoid cartilage behind the larynx and cannot be felt.")
note("lateral_crico_arytenoid",
     "Lies inside the thyroid cartilage and cannot be felt.",
     "Closes the vocal folds; it is weakened with the other inner muscles of the larynx in a recurrent laryngeal nerve lesion, giving a hoarse voice.")
note("transverse_arytenoid",
     "Lies on the back of the arytenoid cartilages and cannot be felt.",
     "Closes the back of the glottis; the only unpaired inner muscle of the larynx.")
note("oblique_arytenoid",
     "Lies on the back of the arytenoid cartilages and cannot be felt.",
     "Helps to close the inlet of the larynx when swallowing, guarding the airway.")
note("aryepiglotticus",
     "Lies in the aryepiglottic fold and cannot be felt.",
     "Helps to close the inlet of the larynx when swallowing; its fold swells in inflammation of the epiglottis.")
note("thyro_arytenoid",
     "Lies beside the vocal fold inside the thyroid cartilage and cannot be felt.",
     "Shortens and relaxes the vocal folds, lowering the pitch of the voice.")
note("vocalis",
     "Lies inside the vocal fold and cannot be felt.",
     "Fine-tunes the tension of the vocal fold; nodules on the vocal folds form in singers and others who overuse the voice.")

# --- the abdominal wall, the back and the thorax of the trunk model
note("rectus_abdominis",
     "On either side of the midline from the pubis to the lower ribs; it hardens when the head and shoulders are lifted from lying, and its tendinous intersections show as the segments of a lean abdomen.",
     "Separation of the two recti along the linea alba (diastasis recti) is common after pregnancy; a haematoma of its sheath can mimic an abdominal emergency.")
note("external_oblique",
     "On the side of the abdomen between the lower ribs and the iliac crest; it tightens when the trunk is turned to the opposite side against resistance.",
     "Its aponeurosis forms the inguinal ligament and the superficial inguinal ring, through which inguinal hernias come forward.")
note("internal_oblique",
     "Too deep to be felt apart from the external oblique; with it, on the side of the abdomen, tightening when the trunk is turned to the same side.",
     "Its lowest fibres form the cremaster muscle; strains at the iliac crest attachment are common in sports that twist the trunk.")
note("transversus_abdominis",
     "Too deep to be felt on its own; drawing the navel in towards the spine while breathing out tightens it under the other wall muscles.",
     "Trained in back-pain programmes for its role in steadying the trunk; it is split in the transversus abdominis plane block used for pain relief after abdominal surgery.")
note("pyramidalis",
     "A small triangle just above the pubis, in front of the lowest part of the rectus; hard to make out by touch and absent in some people.",
     "Often missing on one or both sides; it serves as a landmark for the midline in lower abdominal incisions.")
note("quadratus_lumborum",
     "Deep in the loin between the 12th rib and the iliac crest, lateral to the erector spinae; press in from the side with the person lying on the other side and hitching the hip.",
     "A frequent source of deep, one-sided low back pain; it is reached in the quadratus lumborum block for pain relief.")
note("latissimus_dorsi",
     "In the back fold of the armpit and over the lower ribs at the side of the back; it tightens when the raised arm is pulled down against resistance.",
     "Used as a pedicled flap in breast reconstruction; a thoracodorsal nerve injury weakens pulling and climbing movements.")
note("multifidus",
     "Too deep to be felt on its own; in the lower back it fills the groove beside the spinous processes, deep to the erector spinae.",
     "It wastes and fills with fat beside painful lumbar segments, and its early activation is a target of rehabilitation after back pain.")
note("diaphragm",
     "Not reachable by touch; its movement shows as the abdomen rising with each breath in, and its dome moves down by a few centimetres in deep breathing.",
     "A phrenic nerve injury paralyses half of it, seen as a raised dome on a chest X-ray; hiatal and congenital hernias pass through its openings or gaps.")
note("external_intercostals",
     "In the rib spaces at the side of the chest, between the ribs, best felt in a thin person during a deep breath in.",
     "Strains cause sharp pain on breathing and coughing; the intercostal nerves and vessels run between the internal and innermost layers below each rib.")
note("internal_intercostals",
     "Not separable by touch from the external layer; in the rib spaces, where the chest narrows during forced breathing out.",
     "Needles and chest drains are passed just above a rib to spare the intercostal nerve and vessels that run in the groove below it, under this layer.")
note("innermost_intercostals",
     "Not reachable by touch; the deepest layer of the rib spaces, on the inner side of the chest wall.",
     "The intercostal nerves and vessels run between this layer and the internal intercostals, which is where an intercostal nerve block is aimed.")
