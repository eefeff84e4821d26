import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.HashMap;
import java.util.Map;

// What a careless modder's script does: calls natives on things that are
// gone, with GUIDs of nothing, empty and missing names, numbers out of range
// and calls out of their place, and reads what each answers. Every row is
// one call and the answer it must give: the game refuses such a call with
// its failure value and goes on.
//
// A row is "class object method signature answer [arguments]". The object
// and the int arguments may name a thing of the running game: @bad is the
// GUID of nothing, the others are handed in by the test. An omitted argument
// is @bad for an int, 1 for a float, false for a boolean, "x" for a text and
// {0, 0, 0} for a vector. Texts: null, '' (empty), long (forty characters),
// up (a name that leads into another folder). Vectors: null, short (one
// element) or "x,y,z". Answers: V (void), N (null), Z, I, F, S (a text) and
// A (a vector) followed by the value, a ~ standing for a space.
public class TestModderScript extends Codex {
    static final String ROWS = """
        Codex - GetChronicleScript (I)Ljava/lang/Object; N
        Codex - GetChronicleScript (I)Ljava/lang/Object; N -1
        Codex - Spawn (Ljava/lang/String;)I I0 NoSuchScriptClass
        Codex - Spawn (Ljava/lang/String;)I I0 null
        Codex - SetTimer (IIIFFFF)Z Zfalse
        Codex - KillTimer (II)Z Zfalse
        Codex - KillTimer (II)Z Zfalse @script 31999
        Codex - KillAllTimers (I)Z Zfalse
        Codex - CaptureThing (III)Z Zfalse
        Codex - CaptureThing (III)Z Zfalse @script @bad 0
        Codex - ReleaseThing (II)Z Zfalse
        Codex - ReleaseThing (II)Z Zfalse @script @prop
        Codex - GetClassThing (I)I I0
        Codex - PreloadModel (Ljava/lang/String;)Z Zfalse nosuchmodel
        Codex - PreloadModel (Ljava/lang/String;)Z Zfalse up
        Codex - PreloadTemplate (Ljava/lang/String;)Z Zfalse nosuchtemplate
        Codex - PreloadTemplate (Ljava/lang/String;)Z Zfalse null
        Codex - IsActorGuid (I)Z Zfalse
        Codex - IsPlayerGuid (I)Z Zfalse
        Codex - IsPlayerGuid (I)Z Zfalse @prop
        Codex - IsItemGuid (I)Z Zfalse
        Codex - IsArmorGuid (I)Z Zfalse
        Codex - IsWeaponGuid (I)Z Zfalse
        Codex - IsRegionGuid (I)Z Zfalse
        Codex - IsPropGuid (I)Z Zfalse
        Codex - IsPropGuid (I)Z Zfalse @player
        Codex - ExecuteConversation (ILjava/lang/String;Ljava/lang/String;III)Z Zfalse
        Codex - ExecuteConversation (ILjava/lang/String;Ljava/lang/String;III)Z Zfalse @script nosuchtalk up 0 @player @actor
        Codex - BeginConversation (III)Z Zfalse
        Codex - EndConversation (III)Z Zfalse
        Codex - AddBuySell (ILjava/lang/String;ILjava/lang/String;IFFI)Z Zfalse
        Codex - AddBuySell (ILjava/lang/String;ILjava/lang/String;IFFI)Z Zfalse @script up @actor x 0 1 1 0
        Codex - ExecuteBuySell (IIII)Z Zfalse
        Codex - ExecuteBuySell (IIII)Z Zfalse @script @prop @player 0
        Codex - BeginBuySell (II)Z Zfalse @script 0
        Codex - EndBuySell (II)Z Zfalse @script 0
        Codex - ExecuteText (IIILjava/lang/String;)Z Zfalse
        Codex - ExecuteText (IIILjava/lang/String;)Z Zfalse @script @player 0 up
        Codex - PlayVideo (ILjava/lang/String;I)Z Zfalse
        Codex - PlayVideo (ILjava/lang/String;I)Z Zfalse @script up 0
        Codex - PlayVideo (ILjava/lang/String;I)Z Zfalse @script '' 0
        Codex - GetLocalizedString (Ljava/lang/String;)Ljava/lang/String; S null
        Codex - GetLocalizedString (Ljava/lang/String;)Ljava/lang/String; SNoSuchKey NoSuchKey
        CodexSequence - ChangeExit (Ljava/lang/String;ILjava/lang/String;I)Z Zfalse nowhere 0 nowhere 0
        CodexSequence - ChangeExit (Ljava/lang/String;ILjava/lang/String;I)Z Zfalse null 0 null 0
        CodexSequence - IsExitClosed (Ljava/lang/String;I)Z Zfalse nowhere 0
        CodexSequence - IsExitValid (Ljava/lang/String;I)Z Zfalse nowhere 0
        CodexSequence - IsExitValid (Ljava/lang/String;I)Z Zfalse Hall -1
        CodexSequence - IsExitValid (Ljava/lang/String;I)Z Zfalse Hall 4096
        CodexSequence - GetLocationName (I)Ljava/lang/String; S***~ERROR~:~Invalid~Location~***
        CodexSequence - GetLocationName (I)Ljava/lang/String; S***~ERROR~:~Invalid~Location~*** -1
        CodexSequence - GetLocationFlags (Ljava/lang/String;)I I-1 nowhere
        CodexSequence - GetLocationFlags (Ljava/lang/String;)I I-1 null
        CodexSequence - SetLocationFlags (Ljava/lang/String;I)I I-1 nowhere 1
        CodexSequence - ClearLocationFlags (Ljava/lang/String;I)I I-1 nowhere 1
        CodexSequence - SetPortalLocation (II)Z Zfalse
        CodexSequence - SetPortalLocation (II)Z Zfalse -1 0
        CodexSequence - SetReviveLocation (II)Z Zfalse -1 0
        CodexSequence - GetKSSIndex ()I I-1
        CodexSequence - CreateTeleporter (ILjava/lang/String;Ljava/lang/String;II)Z Zfalse
        CodexSequence - CreateTeleporter (ILjava/lang/String;Ljava/lang/String;II)Z Zfalse @prop x x 0 0
        CodexSequence - ActivateTeleporter (II)Z Zfalse 0 @bad
        CodexSequence - ActivateTeleporter (II)Z Zfalse 0 @actor
        CodexSequence - GetChronicleFlag (I)Z Zfalse 1024
        CodexSequence - GetChronicleFlag (I)Z Zfalse -1
        CodexSequence - SetChronicleFlag (I)Z Zfalse 1024
        CodexSequence - ClearChronicleFlag (I)Z Zfalse -1
        CodexSequence - ToggleChronicleFlag (I)Z Zfalse 1024
        CodexSequence - SaveBoolean (Z)Z Zfalse true
        CodexSequence - RestoreBoolean ()Z Zfalse
        CodexSequence - SaveInt (I)Z Zfalse 7
        CodexSequence - RestoreInt ()I I-987654321
        CodexSequence - SaveFloat (F)Z Zfalse 7
        CodexSequence - RestoreFloat ()F F-98765.43
        CodexSequence - SaveString (Ljava/lang/String;)I I-1 x
        CodexSequence - RestoreString ()Ljava/lang/String; S***ERR:Stream~not~opened***
        CodexQuest 0 Load (Ljava/lang/String;)I I-1 NoSuchQuest
        CodexQuest 0 Load (Ljava/lang/String;)I I-1 null
        CodexQuest 0 Load (Ljava/lang/String;)I I-1 up
        CodexQuest @bad Destroy ()Z Zfalse
        CodexQuest @bad GetDescription (Z)Ljava/lang/String; S***ERR:Bad~Quest***
        CodexQuest @bad GetFlags ()I I-1
        CodexQuest @bad SetFlags (I)I I-1
        CodexQuest @bad ClearFlags (I)I I-1
        CodexQuest @bad GetNumItems ()I I-1
        CodexQuest @bad GetItemDescription (IZ)Ljava/lang/String; S***ERR:Bad~Quest***
        CodexQuest @bad GetItemFlags (I)I I-1
        CodexQuest @bad SetItemFlags (II)I I-1
        CodexQuest @bad ClearItemFlags (II)I I-1
        CodexQuest @bad GetItemNumSteps (I)I I-1
        CodexQuest @bad SetItemNumSteps (II)I I-1
        CodexQuest @bad GetItemCurStep (I)I I-1
        CodexQuest @bad SetItemCurStep (II)I I-1
        CodexQuest -1 GetFlags ()I I-1
        CodexQuest 64 GetFlags ()I I-1
        CodexThing @bad Trigger (IIFFFF)Z Zfalse
        CodexThing @bad SpawnThing (Ljava/lang/String;)I I0
        CodexThing @bad SpawnThingNear (Ljava/lang/String;FI)I I0
        CodexThing @bad SpawnTreasure (IZ)I I0
        CodexThing @bad Remove ()Z Zfalse
        CodexThing @bad ReleaseAllCaptures ()V V
        CodexThing @bad GetExpireTime ()I I0
        CodexThing @bad SetExpireTime (I)I I0
        CodexThing @bad GetName ()Ljava/lang/String; S***ERR:Bad~Thing***
        CodexThing @bad GetTemplateName ()Ljava/lang/String; S***ERR:Bad~Thing***
        CodexThing @bad GetDescriptionID ()Ljava/lang/String; S***ERR:Bad~Thing***
        CodexThing @bad SetDescriptionID (Ljava/lang/String;)Z Zfalse
        CodexThing @bad GetLocationNum ()I I-1
        CodexThing @bad GetSector ()I I0
        CodexThing @bad FirstInSector ()I I0
        CodexThing @bad NextInSector ()I I0
        CodexThing @bad PrevInSector ()I I0
        CodexThing @bad FirstInWorld ()I I0
        CodexThing @bad NextInWorld ()I I0
        CodexThing @bad PrevInWorld ()I I0
        CodexThing @bad GetThingType ()I I-1
        CodexThing @bad GetRenderType ()I I-1
        CodexThing @bad GetMoveType ()I I-1
        CodexThing @bad SetMoveType (I)I I-1 1
        CodexThing @bad GetCollideType ()I I-1
        CodexThing @bad SetCollideType (I)I I-1 1
        CodexThing @bad GetCollideRadius ()F F-1.0
        CodexThing @bad SetCollideRadius (F)F F-1.0
        CodexThing @bad GetCollideHeight ()F F-1.0
        CodexThing @bad SetCollideHeight (F)F F-1.0
        CodexThing @bad GetThingFlags ()I I0
        CodexThing @bad SetThingFlags (I)I I0
        CodexThing @bad ClearThingFlags (I)I I0
        CodexThing @bad GetRenderFlags ()I I0
        CodexThing @bad SetRenderFlags (I)I I0
        CodexThing @bad ClearRenderFlags (I)I I0
        CodexThing @bad GetPhysicsFlags ()I I0
        CodexThing @bad SetPhysicsFlags (I)I I0
        CodexThing @bad ClearPhysicsFlags (I)I I0
        CodexThing @bad GetPosition ()[F A0.0,0.0,0.0
        CodexThing @bad SetPosition ([F)Z Zfalse
        CodexThing @bad GetOrientation ()[F A0.0,0.0,0.0
        CodexThing @bad SetOrientation ([F)Z Zfalse
        CodexThing @bad GetVelocity ()[F A0.0,0.0,0.0
        CodexThing @bad SetVelocity ([F)Z Zfalse
        CodexThing @bad GetRotVelocity ()[F A0.0,0.0,0.0
        CodexThing @bad SetRotVelocity ([F)Z Zfalse
        CodexThing @bad IsMoving ()Z Zfalse
        CodexThing @bad Stop ()Z Zfalse
        CodexThing @bad GetNumFrames ()I I-1
        CodexThing @bad GetCurFrame ()I I-1
        CodexThing @bad GetGoalFrame ()I I-1
        CodexThing @bad GetFramePosition (I)[F A0.0,0.0,0.0 0
        CodexThing @bad SetFramePosition (I[F)Z Zfalse 0
        CodexThing @bad GetFrameOrientation (I)[F A0.0,0.0,0.0 0
        CodexThing @bad SetFrameOrientation (I[F)Z Zfalse 0
        CodexThing @bad ClearFrames ()Z Zfalse
        CodexThing @bad AllocateFrames (I)Z Zfalse 4
        CodexThing @bad MoveToFrame (IF)Z Zfalse 0
        CodexThing @bad RotatePivot (IF)Z Zfalse 0
        CodexThing @bad LookAtThing (I)Z Zfalse @player
        CodexThing @bad LookAtPos ([F)Z Zfalse
        CodexThing @bad FireProjectileAtThing (Ljava/lang/String;I[F)I I0 x @player
        CodexThing @bad FireProjectileAtPos (Ljava/lang/String;[F[F)I I0
        CodexThing @bad SetAlpha (FF)V V
        CodexThing @bad SetScale (FF)V V
        CodexThing @bad SetScale ([FF)V V
        CodexThing @bad SetShell (Ljava/lang/String;IFFFF)V V
        CodexThing @bad EndShell ()V V
        CodexThing @bad SetModel (Ljava/lang/String;)Z Zfalse
        CodexThing @bad SetFoley (Ljava/lang/String;)Z Zfalse
        CodexThing @bad PlayFoleyMode (I)I I0 1
        CodexThing @bad PlayMotionSetMode (IZF)I I-1 1
        CodexThing @bad StopMotion ()V V
        CodexThing @bad StopAction ()V V
        CodexThing @bad FreezeAnimations ()Z Zfalse
        CodexThing @bad UnfreezeAnimations ()Z Zfalse
        CodexThing @bad GetSurfaceMaterial ()Ljava/lang/String; S***ERR:Bad~Thing***
        CodexThing @bad AttachThing (II[FI)Z Zfalse @prop -1
        CodexThing @bad DetachThing (I)Z Zfalse @prop
        CodexThing @bad DetachAllThings ()Z Zfalse
        CodexThing @bad GetNumAttachments ()I I-1
        CodexThing @bad GetNthAttachment (I)I I0 0
        CodexThing @bad GetAttachedToThing ()I I-1
        CodexThing @bad FindBone (I)I I-1 1
        CodexThing @bad FindBoneOffset (I)[F A0.0,0.0,0.0 1
        CodexThing @bad ClearDynamicLight ()Z Zfalse
        CodexThing @bad AllocateDynamicLight ()Z Zfalse
        CodexThing @bad GetDynamicLightIntensity ()F F-1.0
        CodexThing @bad SetDynamicLightIntensity (F)Z Zfalse
        CodexThing @bad GetDynamicLightRadius ()F F-1.0
        CodexThing @bad SetDynamicLightRadius (F)Z Zfalse
        CodexThing @bad GetDynamicLightColor ()[F A0.0,0.0,0.0
        CodexThing @bad SetDynamicLightColor ([F)Z Zfalse
        CodexThing @bad GetDynamicLightMaterial ()Ljava/lang/String; S***ERR:Bad~Thing***
        CodexThing @bad SetDynamicLightMaterial (Ljava/lang/String;)Z Zfalse
        CodexThing @bad GetDynamicLightStyle ()I I-1
        CodexThing @bad SetDynamicLightStyle (I)Z Zfalse 1
        CodexThing @bad GetEmitterType ()I I0
        CodexThing @bad GetEmitterName ()Ljava/lang/String; S***ERR:EmitterName***
        CodexThing @bad GetEmitterIntMember (I)I I-1 1
        CodexThing @bad GetEmitterFloatMember (I)F F-1.0 500
        CodexThing @bad GetEmitterVectorMember (I)[F A-1.0,-1.0,-1.0 1000
        CodexThing @bad SetEmitterIntMember (II)Z Zfalse 1 1
        CodexThing @bad SetEmitterFloatMember (IF)Z Zfalse 500
        CodexThing @bad SetEmitterVectorMember (I[F)Z Zfalse 1000
        CodexThing @bad EnableEmitter ()Z Zfalse
        CodexThing @bad DisableEmitter ()Z Zfalse
        CodexThing @player SetMoveType (I)I I-1 4
        CodexThing @player SetMoveType (I)I I-1 -1
        CodexThing @player SetCollideType (I)I I-1 4
        CodexThing @player SetCollideRadius (F)F F-1.0 -0.5
        CodexThing @player SetCollideHeight (F)F F-1.0 -0.5
        CodexThing @player SpawnThing (Ljava/lang/String;)I I0 nosuchtemplate
        CodexThing @player SpawnThing (Ljava/lang/String;)I I0 null
        CodexThing @player SpawnThingNear (Ljava/lang/String;FI)I I0 long
        CodexThing @player SpawnTreasure (IZ)I I0 256
        CodexThing @player SpawnTreasure (IZ)I I0 -1
        CodexThing @player GuidFromCastID (Ljava/lang/String;)I I0 NoSuchCast
        CodexThing @player GuidFromCastID (Ljava/lang/String;)I I0 null
        CodexThing @player GetFramePosition (I)[F A0.0,0.0,0.0 -1
        CodexThing @player SetFramePosition (I[F)Z Zfalse 0
        CodexThing @player AllocateFrames (I)Z Zfalse 1
        CodexThing @player AllocateFrames (I)Z Zfalse 513
        CodexThing @player MoveToFrame (IF)Z Zfalse 0
        CodexThing @player RotatePivot (IF)Z Zfalse 0 90
        CodexThing @player SetPosition ([F)Z Zfalse null
        CodexThing @player SetPosition ([F)Z Zfalse short
        CodexThing @player SetOrientation ([F)Z Zfalse short
        CodexThing @player LookAtThing (I)Z Zfalse @bad
        CodexThing @player LookAtPos ([F)Z Zfalse null
        CodexThing @player FireProjectileAtThing (Ljava/lang/String;I[F)I I0 nosuchtemplate @actor
        CodexThing @player FireProjectileAtThing (Ljava/lang/String;I[F)I I0 x @bad
        CodexThing @player FireProjectileAtPos (Ljava/lang/String;[F[F)I I0 x null
        CodexThing @player SetModel (Ljava/lang/String;)Z Zfalse nosuchmodel
        CodexThing @player SetModel (Ljava/lang/String;)Z Zfalse up
        CodexThing @player SetFoley (Ljava/lang/String;)Z Zfalse up
        CodexThing @player PlayFoleyMode (I)I I0 151
        CodexThing @player PlayFoleyMode (I)I I0 -1
        CodexThing @player PlayMotionSetMode (IZF)I I-1 258
        CodexThing @player PlayMotionSetMode (IZF)I I-1 0
        CodexThing @player AttachThing (II[FI)Z Zfalse @bad -1
        CodexThing @player AttachThing (II[FI)Z Zfalse @prop -1 null
        CodexThing @player DetachThing (I)Z Zfalse @bad
        CodexThing @player GetNthAttachment (I)I I0 -1
        CodexThing @player GetNthAttachment (I)I I0 4096
        CodexThing @player FindBone (I)I I-1 0
        CodexThing @player FindBone (I)I I-1 44
        CodexThing @player FindBoneOffset (I)[F A0.0,0.0,0.0 44
        CodexThing @player SetDynamicLightStyle (I)Z Zfalse 1
        CodexThing @player GetDynamicLightMaterial ()Ljava/lang/String; S***ERR:Bad~DynaLight***
        CodexThing @player GetDynamicLightIntensity ()F F0.0
        CodexThing @player GetEmitterType ()I I0
        CodexThing @player EnableEmitter ()Z Zfalse
        CodexThing @player SetEmitterVectorMember (I[F)Z Zfalse 1000
        CodexThing @carried SetPosition ([F)Z Zfalse
        CodexThing @carried SpawnThingNear (Ljava/lang/String;FI)I I0 x 0 0
        CodexThing @carried GetLocationNum ()I I-1
        CodexThing @carried GetSector ()I I0
        CodexThing @carried FirstInSector ()I I0
        CodexItem @bad GetItemFlags ()I I0
        CodexItem @bad SetItemFlags (I)I I0
        CodexItem @bad ClearItemFlags (I)I I0
        CodexItem @bad GetNextInventoryItem ()I I0
        CodexItem @bad GetPrevInventoryItem ()I I0
        CodexItem @bad RemoveItemFromInventory ()I I0
        CodexItem @player GetItemFlags ()I I0
        CodexItem @player RemoveItemFromInventory ()I I0
        CodexItem @item RemoveItemFromInventory ()I I0
        CodexProp @bad GetPropFlags ()I I0
        CodexProp @bad SetPropFlags (I)I I0
        CodexProp @bad ClearPropFlags (I)I I0
        CodexProp @player GetPropFlags ()I I0
        CodexRegion @bad GetRegionFlags ()I I0
        CodexRegion @bad SetRegionFlags (I)I I0
        CodexRegion @bad ClearRegionFlags (I)I I0
        CodexRegion @prop SetRegionFlags (I)I I0
        CodexProjectile @bad GetProjectileFlags ()I I0
        CodexProjectile @bad SetProjectileFlags (I)I I0
        CodexProjectile @bad ClearProjectileFlags (I)I I0
        CodexProjectile @bad GetProjectileDamage ()I I0
        CodexProjectile @bad SetProjectileDamage (I)I I0
        CodexProjectile @bad GetProjectileDamageType ()I I-1
        CodexProjectile @bad SetProjectileDamageType (I)I I-1 1
        CodexProjectile @bad GetProjectileOwner ()I I0
        CodexProjectile @bad SetProjectileOwner (I)I I0
        CodexProjectile @prop GetProjectileDamageType ()I I-1
        CodexWorld @bad GetName ()Ljava/lang/String; S
        CodexWorld -1 GetName ()Ljava/lang/String; S
        CodexWorld @bad GetFlags ()I I-1
        CodexWorld -1 GetFlags ()I I-1
        CodexWorld @bad SetFlags (I)I I-1
        CodexWorld @bad ClearFlags (I)I I-1
        CodexWorld @bad GetNumSectors ()I I-1
        CodexWorld @bad GetSector (I)I I-1 0
        CodexWorld @world GetSector (I)I I0 -1
        CodexWorld @world GetSector (I)I I0 65536
        CodexWorld @bad GetNumMaterials ()I I-1
        CodexWorld @bad GetFirstThing ()I I0
        CodexWorld @bad CreateThing (Ljava/lang/String;[F[F)I I0
        CodexWorld @world CreateThing (Ljava/lang/String;[F[F)I I0 nosuchtemplate
        CodexWorld @world CreateThing (Ljava/lang/String;[F[F)I I0 null
        CodexWorld @world CreateThing (Ljava/lang/String;[F[F)I I0 x short
        CodexWorld @bad CreateTreasure (I[F[FZ)I I0 0
        CodexWorld @world CreateTreasure (I[F[FZ)I I0 0 null
        CodexWorld @world CreateTreasure (I[F[FZ)I I0 -1
        CodexWorld @world CreateTreasure (I[F[FZ)I I0 256
        CodexSector @bad GetFlags ()I I-1
        CodexSector @bad SetFlags (I)I I-1
        CodexSector @bad ClearFlags (I)I I-1
        CodexSector @bad GetNumVertices ()I I-1
        CodexSector @bad GetNumSurfaces ()I I-1
        CodexSector @bad GetNumPortals ()I I-1
        CodexSector @bad GetNumRegions ()I I-1
        CodexSector @bad GetFirstThing ()I I-1
        CodexSector @bad EnablePortals ()Z Zfalse
        CodexSector @bad DisablePortals ()Z Zfalse
        CodexSector -1 GetFlags ()I I-1
        CodexSector 65535 GetFlags ()I I-1
        CodexCollision @bad Free ()V V
        CodexCollision @bad IgnoreAll ()V V
        CodexCollision @bad AcceptType (I)V V 1
        CodexCollision @bad GetNumResults ()I I0
        CodexCollision @bad GetResult (I)I I0 0
        CodexCollision @bad ThingsInSphere ([FFI)I I-1 0,0,0 10 @player
        CodexCollision -1 GetNumResults ()I I0
        CodexCollision 128 GetNumResults ()I I0
        CodexCamera - PlayPath (IILjava/lang/String;F)Z Zfalse @player 0 nosuchpath
        CodexCamera - PlayPath (IILjava/lang/String;F)Z Zfalse @player 0 up
        CodexSound 0 CreateLocal (ILjava/lang/String;IIII)I I0
        CodexSound 0 CreateLocal (ILjava/lang/String;IIII)I I0 @script nosuchsound
        CodexSound 0 CreateLocal (ILjava/lang/String;IIII)I I0 @script null
        CodexSound 0 CreateAtPos (ILjava/lang/String;FFIII[F)I I0
        CodexSound 0 CreateAtPos (ILjava/lang/String;FFIII[F)I I0 @script x 1 1 0 0 0 null
        CodexSound 0 CreateAtThing (ILjava/lang/String;FFIIII)I I0
        CodexSound 0 CreateAtThing (ILjava/lang/String;FFIIII)I I0 @script x 1 1 0 0 0 @bad
        CodexSound 0 StartMusic (Ljava/lang/String;I)Z Zfalse nosuchsound 100
        CodexSound 0 StartMusic (Ljava/lang/String;I)Z Zfalse up 100
        CodexSound 0 StartAmbient (Ljava/lang/String;I)Z Zfalse nosuchsound 100
        CodexSound 0 StartAmbient (Ljava/lang/String;I)Z Zfalse null 100
        CodexSound 0 PlayVoice (ILjava/lang/String;I)F F0.0
        CodexSound 0 PlayVoice (ILjava/lang/String;I)F F0.0 @player up 0
        CodexActor @bad GetActorType ()I I-1
        CodexActor @bad SetActorType (I)I I-1 1
        CodexActor @bad GetActorFlags ()I I0
        CodexActor @bad GetActorFlags2 ()I I0
        CodexActor @bad SetActorFlags (I)I I0
        CodexActor @bad SetActorFlags2 (I)I I0
        CodexActor @bad ClearActorFlags (I)I I0
        CodexActor @bad ClearActorFlags2 (I)I I0
        CodexActor @bad GetActorClanId ()I I-1
        CodexActor @bad GetActorClan ()Ljava/lang/String; S***ERR:ActorClan***
        CodexActor @bad SetActorClan (Ljava/lang/String;)Z Zfalse
        CodexActor @bad GetActorTeam ()I I-1
        CodexActor @bad SetActorTeam (I)I I-1
        CodexActor @bad GetActorOriTeam ()I I-1
        CodexActor @bad SetActorOriTeam (I)I I-1
        CodexActor @bad GetActorClanBeckoningTemplate ()Ljava/lang/String; S***ERR:Actor***
        CodexActor @bad GetActorClanShapeTemplate ()Ljava/lang/String; S***ERR:Actor***
        CodexActor @bad GetActorAura ()Ljava/lang/String; S***ERR:ActorAura***
        CodexActor @bad SetActorAura (Ljava/lang/String;)V V
        CodexActor @bad SetActorPredefinedAura (I)V V
        CodexActor @bad GetActorXPValue ()I I-1
        CodexActor @bad SetActorXPValue (I)I I-1
        CodexActor @bad GetActorHealth ()F F-1.0
        CodexActor @bad SetActorHealth (F)F F-1.0
        CodexActor @bad GetActorMaxHealth ()F F-1.0
        CodexActor @bad SetActorMaxHealth (F)F F-1.0
        CodexActor @bad GetActorWalkSpeed ()F F-1.0
        CodexActor @bad SetActorWalkSpeed (F)F F-1.0
        CodexActor @bad GetActorRunSpeed ()F F-1.0
        CodexActor @bad SetActorRunSpeed (F)F F-1.0
        CodexActor @bad GetActorStat (I)F F-1.0 0
        CodexActor @bad SetActorStat (IF)F F-1.0 0
        CodexActor @bad GetActorBaseStat (I)F F-1.0 0
        CodexActor @bad SetActorBaseStat (IF)F F-1.0 0
        CodexActor @bad GetActorSoak (I)F F-1.0 0
        CodexActor @bad SetActorSoak (IF)F F-1.0 0
        CodexActor @bad GetActorBaseSoak (I)F F-1.0 0
        CodexActor @bad SetActorBaseSoak (IF)F F-1.0 0
        CodexActor @bad DamageActor (FII)Z Zfalse 1 0 0
        CodexActor @bad HealActor (F)Z Zfalse
        CodexActor @bad ReviveActor (FF)Z Zfalse
        CodexActor @bad CancelActorAction ()Z Zfalse
        CodexActor @bad Feed (I)Z Zfalse @actor
        CodexActor @bad StopFeeding ()V V
        CodexActor @bad SendActorToPos ([FF)Z Zfalse
        CodexActor @bad PlayActorFoleyMode (I)I I0 1
        CodexActor @bad PlayActorMotionSetMode (IZF)I I-1 1
        CodexActor @bad StopActorMotion ()V V
        CodexActor @bad StopActorAction ()V V
        CodexActor @bad ActorStill ()Z Zfalse
        CodexActor @bad ActorActionAttack (III)Z Zfalse @actor 0 0
        CodexActor @bad ActorActionActivate (II)Z Zfalse @prop 0
        CodexActor @bad ActorActionPickup (II)Z Zfalse @item 0
        CodexActor @bad ActorActionUnstake (I)Z Zfalse @actor
        CodexActor @bad ActorActionCast (ILjava/lang/String;)Z Zfalse @actor x
        CodexActor @bad ActorActionCastPos ([FLjava/lang/String;)Z Zfalse 0,0,0 x
        CodexActor @bad ActorFrenzy ()Z Zfalse
        CodexActor @bad ActorUnfrenzy ()Z Zfalse
        CodexActor @bad IsActorRestrained ()Z Zfalse
        CodexActor @bad ActorRestrain ()Z Zfalse
        CodexActor @bad ActorUnrestrain ()Z Zfalse
        CodexActor @bad ActorShapeShift (Ljava/lang/String;I)Z Zfalse
        CodexActor @bad ActorEndShapeShift ()Z Zfalse
        CodexActor @bad IsActorShapeShifted ()Z Zfalse
        CodexActor @bad OverrideActorWeapon (Ljava/lang/String;ZZ)Z Zfalse
        CodexActor @bad CancelOverrideActorWeapon ()Z Zfalse
        CodexActor @bad SetActorNoItemArmor (Ljava/lang/String;)V V
        CodexActor @bad EnableActorArmor (Z)V V
        CodexActor @bad EnableActorWeapon (Z)V V
        CodexActor @bad EnableActorShield (Z)V V
        CodexActor @bad GetActorFirstInventoryItem ()I I0
        CodexActor @bad GetActorHeldItem ()I I0
        CodexActor @bad DestroyActorHeldItem ()Z Zfalse
        CodexActor @bad AddToActorInventory (I)Z Zfalse @item
        CodexActor @bad GetActorDisciplineLevel (Ljava/lang/String;)I I-2
        CodexActor @bad SetActorDisciplineLevel (Ljava/lang/String;I)Z Zfalse x 1
        CodexActor @bad SetActorDisciplineSlot (Ljava/lang/String;I)Z Zfalse x 1
        CodexActor @bad FindActorEffect (I)I I0 1
        CodexActor @bad FindActorEffect (Ljava/lang/String;)I I0
        CodexActor @bad FindActorEffect (II)I I0 1 1
        CodexActor @bad AddActorEffectByLevel (Ljava/lang/String;IIIIIF)I I0 x 1 0 0 0 0 1
        CodexActor @bad AddActorEffectByValue (Ljava/lang/String;IFIIIF)I I0 x 1 1 0 0 0 1
        CodexActor @bad RemoveActorEffect (I)Z Zfalse 1
        CodexActor @bad RemoveActorEffect (Ljava/lang/String;)Z Zfalse
        CodexActor @bad GetActorEffectLevel (I)I I-2 1
        CodexActor @bad GetActorEffectLevel (Ljava/lang/String;)I I-2
        CodexActor @bad GetActorEffectValue (I)F F-2.0 1
        CodexActor @bad GetActorEffectValue (Ljava/lang/String;)F F-2.0
        CodexActor @bad GetActorEffectIntParam (I)I I-9999999 1
        CodexActor @bad GetActorEffectIntParam (Ljava/lang/String;)I I-9999999
        CodexActor @bad GetActorEffectFloatParam (I)F F-9999999.0 1
        CodexActor @bad GetActorEffectFloatParam (Ljava/lang/String;)F F-9999999.0
        CodexActor @bad ExpandActorEffect (IIZ)Z Zfalse 1 1
        CodexActor @bad ExpandActorEffect (Ljava/lang/String;IZ)Z Zfalse x 1
        CodexActor @bad ComputeActorEffectsValue (II)F F0.0 1 0
        CodexActor @bad AIGetTarget ()I I-1
        CodexActor @bad AISetTarget (I)Z Zfalse @player
        CodexActor @bad AIGetMode ()I I-1
        CodexActor @bad AIIsModeLocked ()Z Zfalse
        CodexActor @bad AILockMode ()Z Ztrue
        CodexActor @bad AIUnlockMode ()Z Ztrue
        CodexActor @bad AIIsFrenzied ()Z Zfalse
        CodexActor @bad AIIsPossessed ()Z Zfalse
        CodexActor @bad AIIsAfraid ()I I-1
        CodexActor @bad AIIsDazed ()I I-1
        CodexActor @bad AIIsMesmerized ()I I-1
        CodexActor @bad AIIsPossessing ()I I-1
        CodexActor @bad AIIsPet ()I I-1
        CodexActor @bad AIGetNumPets ()I I-1
        CodexActor @bad AIGetMindFlags ()I I-1
        CodexActor @item GetActorHealth ()F F-1.0
        CodexActor @prop GetActorType ()I I-1
        CodexActor @player SetActorType (I)I I-1 4
        CodexActor @player SetActorType (I)I I-1 -1
        CodexActor @player GetActorStat (I)F F-1.0 4096
        CodexActor @player GetActorStat (I)F F-1.0 -1
        CodexActor @player SetActorStat (IF)F F-1.0 -1 5
        CodexActor @player GetActorSoak (I)F F-1.0 10
        CodexActor @player GetActorBaseSoak (I)F F-1.0 -1
        CodexActor @player DamageActor (FII)Z Zfalse 0 0 0
        CodexActor @player DamageActor (FII)Z Zfalse -5 0 0
        CodexActor @player DamageActor (FII)Z Zfalse 1 10 0
        CodexActor @player DamageActor (FII)Z Zfalse 1 -1 0
        CodexActor @player Feed (I)Z Zfalse @bad
        CodexActor @player Feed (I)Z Zfalse @prop
        CodexActor @player SendActorToPos ([FF)Z Zfalse null 1
        CodexActor @player PlayActorFoleyMode (I)I I0 151
        CodexActor @player PlayActorMotionSetMode (IZF)I I-1 258
        CodexActor @player ActorActionAttack (III)Z Zfalse @bad 0 0
        CodexActor @player ActorActionPickup (II)Z Zfalse @actor 0
        CodexActor @player ActorActionCast (ILjava/lang/String;)Z Zfalse @actor NoSuchDiscipline
        CodexActor @player ActorActionCast (ILjava/lang/String;)Z Zfalse @actor null
        CodexActor @player ActorActionCastPos ([FLjava/lang/String;)Z Zfalse null NoSuchDiscipline
        CodexActor @player ActorShapeShift (Ljava/lang/String;I)Z Zfalse nosuchtemplate 0
        CodexActor @player ActorShapeShift (Ljava/lang/String;I)Z Zfalse null 0
        CodexActor @player OverrideActorWeapon (Ljava/lang/String;ZZ)Z Zfalse nosuchtemplate
        CodexActor @player AddToActorInventory (I)Z Zfalse @bad
        CodexActor @player AddToActorInventory (I)Z Zfalse @actor
        CodexActor @player GetActorDisciplineLevel (Ljava/lang/String;)I I-2 NoSuchDiscipline
        CodexActor @player GetActorDisciplineLevel (Ljava/lang/String;)I I-2 null
        CodexActor @player SetActorDisciplineLevel (Ljava/lang/String;I)Z Zfalse NoSuchDiscipline 1
        CodexActor @player SetActorDisciplineSlot (Ljava/lang/String;I)Z Zfalse NoSuchDiscipline 1
        CodexActor @player FindActorEffect (Ljava/lang/String;)I I0 NoSuchEffect
        CodexActor @player AddActorEffectByLevel (Ljava/lang/String;IIIIIF)I I0 NoSuchEffect 1 0 0 0 0 1
        CodexActor @player AddActorEffectByLevel (Ljava/lang/String;IIIIIF)I I0 null 1 0 0 0 0 1
        CodexActor @player AddActorEffectByValue (Ljava/lang/String;IFIIIF)I I0 NoSuchEffect 1 1 0 0 0 1
        CodexActor @player RemoveActorEffect (I)Z Zfalse @bad
        CodexActor @player RemoveActorEffect (Ljava/lang/String;)Z Zfalse NoSuchEffect
        CodexActor @player GetActorEffectLevel (Ljava/lang/String;)I I-2 NoSuchEffect
        CodexActor @player GetActorEffectValue (I)F F-2.0 @bad
        CodexActor @player GetActorEffectIntParam (Ljava/lang/String;)I I-9999999 NoSuchEffect
        CodexActor @player GetActorEffectFloatParam (I)F F-9999999.0 @bad
        CodexActor @player ExpandActorEffect (Ljava/lang/String;IZ)Z Zfalse NoSuchEffect 1
        CodexActor @player AISetTarget (I)Z Zfalse @bad
        CodexActor @player AISetTarget (I)Z Zfalse @prop
        CodexPlayer @bad GetPlayerName ()Ljava/lang/String; S***ERR:PlayerName***
        CodexPlayer @bad SetPlayerName (Ljava/lang/String;)Z Zfalse
        CodexPlayer @bad AwardPlayerExperience (I)Z Zfalse
        CodexPlayer @bad GetPlayerGroupLevel (Ljava/lang/String;)I I-1
        CodexPlayer @bad SetPlayerGroupLevel (Ljava/lang/String;I)I I-1 x 1
        CodexPlayer @bad SetCurrentPlayer ()Z Zfalse
        CodexPlayer @bad AddToParty ()Z Zfalse
        CodexPlayer @bad RemoveFromParty ()Z Zfalse
        CodexPlayer @bad TeleportPartyToEntrance (II)Z Zfalse @bad 0
        CodexPlayer @bad TeleportPartyToEntrance (II)Z Zfalse @prop 0
        CodexPlayer @bad TeleportPartyToConversation (II)Z Zfalse @bad 0
        CodexPlayer @bad GetPlayerDisciplineState (Ljava/lang/String;)Z Zfalse
        CodexPlayer @bad SetPlayerDisciplineState (Ljava/lang/String;Z)Z Zfalse
        CodexPlayer @bad GetPlayerDisciplineReloadTime (I)I I-1 0
        CodexPlayer @bad SetPlayerHeadModel (Ljava/lang/String;)Z Zfalse
        CodexPlayer @actor GetPlayerName ()Ljava/lang/String; S***ERR:PlayerName***
        CodexPlayer @player GetPlayerGroupLevel (Ljava/lang/String;)I I-1 NoSuchGroup
        CodexPlayer @player GetPlayerGroupLevel (Ljava/lang/String;)I I-1 null
        CodexPlayer @player SetPlayerGroupLevel (Ljava/lang/String;I)I I-1 NoSuchGroup 1
        CodexPlayer @player GetPartyPlayer (I)I I0 4
        CodexPlayer @player GetPartyPlayer (I)I I0 -1
        CodexPlayer @player GetMPPlayer (I)I I0 8
        CodexPlayer @player GetMPPlayer (I)I I0 -1
        CodexPlayer @player GetPlayerDisciplineState (Ljava/lang/String;)Z Zfalse NoSuchDiscipline
        CodexPlayer @player SetPlayerDisciplineState (Ljava/lang/String;Z)Z Zfalse NoSuchDiscipline true
        CodexPlayer @player GetPlayerDisciplineReloadTime (I)I I-1 5
        CodexPlayer @player GetPlayerDisciplineReloadTime (I)I I-1 -1
        CodexPlayer @player SetPlayerHeadModel (Ljava/lang/String;)Z Zfalse up
        CodexPlayer @player TeleportPartyToConversation (II)Z Zfalse @player 31999
        """;

    static final String LONG = "a_name_of_forty_characters_or_more_xxxxx";

    static String descriptor(Method m) {
        StringBuilder d = new StringBuilder("(");
        for (Class<?> t : m.getParameterTypes()) d.append(code(t));
        return d.append(")").append(code(m.getReturnType())).toString();
    }

    static String code(Class<?> t) {
        if (t == int.class) return "I";
        if (t == float.class) return "F";
        if (t == boolean.class) return "Z";
        if (t == void.class) return "V";
        if (t == float[].class) return "[F";
        return "L" + t.getName().replace('.', '/') + ";";
    }

    static Object argument(Class<?> type, String token, Map<String, Integer> ids) {
        if (type == int.class) {
            if (token == null) token = "@bad";
            return token.startsWith("@") ? ids.get(token) : Integer.valueOf(token);
        }
        if (type == float.class) return token == null ? 1.0f : Float.parseFloat(token);
        if (type == boolean.class) return token != null && token.equals("true");
        if (type == String.class) {
            if (token == null) return "x";
            switch (token) {
                case "null": return null;
                case "''": return "";
                case "long": return LONG;
                case "up": return "../../../../etc/passwd";
                default: return token;
            }
        }
        if (token == null) return new float[] {0.0f, 0.0f, 0.0f};
        if (token.equals("null")) return null;
        if (token.equals("short")) return new float[] {1.0f};
        String[] p = token.split(",");
        return new float[] {Float.parseFloat(p[0]), Float.parseFloat(p[1]), Float.parseFloat(p[2])};
    }

    static String answer(Class<?> type, Object r) {
        if (type == void.class) return "V";
        if (r == null) return "N";
        if (type == boolean.class) return "Z" + r;
        if (type == int.class) return "I" + r;
        if (type == float.class) return "F" + r;
        if (type == String.class) return "S" + r;
        if (type == float[].class) {
            float[] a = (float[]) r;
            StringBuilder s = new StringBuilder("A");
            for (int i = 0; i < a.length; ++i) s.append(i == 0 ? "" : ",").append(a[i]);
            return s.toString();
        }
        return "O";
    }

    // Runs every row with the GUIDs named in "name=value" words; answers the
    // rows that answered otherwise (or threw), one a line, or "" when none did.
    public static String run(String named) {
        Map<String, Integer> ids = new HashMap<>();
        ids.put("@bad", 0x7ABC0123);
        for (String word : named.trim().split(" +")) {
            int eq = word.indexOf('=');
            if (eq > 0) ids.put("@" + word.substring(0, eq), Integer.valueOf(word.substring(eq + 1)));
        }
        StringBuilder wrong = new StringBuilder();
        for (String line : ROWS.split("\n")) {
            String row = line.trim();
            if (row.isEmpty()) continue;
            String[] w = row.split(" ");
            String got;
            String want;
            try {
                Class<?> c = Class.forName(w[0]);
                Method method = null;
                for (Method m : c.getDeclaredMethods()) {
                    if (m.getName().equals(w[2]) && descriptor(m).equals(w[3])) method = m;
                }
                if (method == null) {
                    wrong.append(row).append(" -> no such native\n");
                    continue;
                }
                Class<?>[] types = method.getParameterTypes();
                want = w[4].replace('~', ' ');
                Object[] args = new Object[types.length];
                for (int i = 0; i < types.length; ++i) args[i] = argument(types[i], 5 + i < w.length ? w[5 + i] : null, ids);
                Object target = null;
                if (!Modifier.isStatic(method.getModifiers())) {
                    int guid = w[1].startsWith("@") ? ids.get(w[1]) : Integer.parseInt(w[1]);
                    target = c.getConstructor(int.class).newInstance(guid);
                }
                got = answer(method.getReturnType(), method.invoke(target, args));
            } catch (Throwable e) {
                wrong.append(row).append(" -> threw ").append(e.getCause() != null ? e.getCause() : e).append("\n");
                continue;
            }
            if (!got.equals(want)) wrong.append(row).append(" -> ").append(got).append("\n");
        }
        return wrong.toString();
    }
}
